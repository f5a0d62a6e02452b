// What is offered where: mnemonics and directives for the mnemonic, labels
// and [i] for the operand, nothing in a comment.
#include "lsp/completion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace epromasm;

const char* const PROGRAM =
    "loop: nop\n"   // 0
    "\tad\n"        // 1
    "\tjmp l\n"     // 2
    "\tadd #\n"     // 3
    "\tnop ; c\n"   // 4
    "\t.O\n"        // 5
    "x: \n"         // 6
    "\tsta \n"      // 7
    "\tfoo x y\n";  // 8

// A set drops duplicates, so comparing its size with the item count shows whether a name was
// offered twice.
std::set<std::string> Labels(const CJson& list) {
  std::set<std::string> labels;
  for (const CJson& item : list["items"]) {
    labels.insert(item["label"].get<std::string>());
  }
  return labels;
}

// The result points into `list`, which must outlive it, so tests that keep the pointer hold the
// list in a variable first.
const CJson* ItemOf(const CJson& list, const std::string& label) {
  for (const CJson& item : list["items"]) {
    if (item["label"] == label) {
      return &item;
    }
  }
  return nullptr;
}

CJson Replaced(uint32_t line, uint32_t start, uint32_t end) {
  return WriteRange(CRange{{line, start}, {line, end}});
}

TEST(CompleteAt, MnemonicsAndDirectivesWhereAMnemonicStands) {
  const CDocument document(PROGRAM, 1);
  // The three cursors stand after "ad", after the blank behind "x:", and inside "loop", where the
  // first word of a line could still be a mnemonic.
  for (const CPosition at : {CPosition{1, 3}, CPosition{6, 3}, CPosition{0, 2}}) {
    const CJson list = CompleteAt(document, at);
    const std::set<std::string> labels = Labels(list);
    EXPECT_TRUE(labels.count("add") && labels.count("ldj") && labels.count("wai")) << at.m_nLine;
    EXPECT_TRUE(labels.count(".ORG") && labels.count(".SIZE") && labels.count(".EQU") &&
                labels.count(".BYTE"))
        << at.m_nLine;
    EXPECT_FALSE(labels.count("loop")) << at.m_nLine;
    EXPECT_EQ(list["items"].size(), labels.size()) << "each name once";
  }
  const CJson list = CompleteAt(document, {1, 3});
  const CJson* add = ItemOf(list, "add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ((*add)["detail"], "Immediate, DirectPage, Indirect");
  EXPECT_EQ((*add)["documentation"],
            "Immediate: opcode 20\nDirectPage: opcode 60\nIndirect: opcode e7");
  // "ad" fills columns 1 and 2, so the edit runs from 1 to the cursor at 3.
  EXPECT_EQ((*add)["textEdit"]["range"], Replaced(1, 1, 3));
}

TEST(CompleteAt, LabelsAndIndirectWhereAnOperandStands) {
  const CDocument document(PROGRAM, 1);
  const CJson jump = CompleteAt(document, {2, 6});
  // `jmp` has only a DirectPage row, so "[i]" is absent. "x" is offered although it is defined
  // further down.
  EXPECT_EQ(Labels(jump), (std::set<std::string>{"loop", "x"}));
  EXPECT_EQ((*ItemOf(jump, "loop"))["detail"], "000000");
  EXPECT_EQ((*ItemOf(jump, "loop"))["textEdit"]["range"], Replaced(2, 5, 6));
  // After '#' the name is what is replaced.
  const CJson immediate = CompleteAt(document, {3, 6});
  EXPECT_EQ(Labels(immediate), (std::set<std::string>{"loop", "x"}));
  // Nothing follows the '#', so the range is empty and the name is inserted behind it.
  EXPECT_EQ((*ItemOf(immediate, "x"))["textEdit"]["range"], Replaced(3, 6, 6));
  // `sta` has both DirectPage and Indirect rows, hence labels and "[i]" together.
  EXPECT_EQ(Labels(CompleteAt(document, {7, 5})), (std::set<std::string>{"loop", "x", "[i]"}));
  EXPECT_TRUE(Labels(CompleteAt(document, {8, 6})).empty());  // an unknown mnemonic
}

TEST(CompleteAt, OnlyDirectivesAfterADotAndNothingInAComment) {
  const CDocument document(PROGRAM, 1);
  const CJson directives = CompleteAt(document, {5, 3});
  // All four directives come back although only one begins with ".O"; narrowing by prefix is not
  // done here.
  EXPECT_EQ(Labels(directives), (std::set<std::string>{".ORG", ".SIZE", ".EQU", ".BYTE"}));
  EXPECT_EQ((*ItemOf(directives, ".SIZE"))["textEdit"]["range"], Replaced(5, 1, 3));
  EXPECT_TRUE(Labels(CompleteAt(document, {4, 8})).empty());
  // At column 6 the word is the ';' itself and the text before it is no comment, so this checks
  // the test on the word. Column 8 above checks the tokenizer's state.
  EXPECT_TRUE(Labels(CompleteAt(document, {4, 6})).empty());  // right after the ';'
  EXPECT_TRUE(Labels(CompleteAt(document, {8, 8})).empty());  // past the argument
}

TEST(ListMnemonicForms, TheAddressingTypesTheEncoderFinds) {
  EXPECT_EQ(ListMnemonicForms("add"), "Immediate, DirectPage, Indirect");
  EXPECT_EQ(ListMnemonicForms("ldj"),
            "Immediate, Indirect");  // its second Indirect row is never found
  EXPECT_EQ(ListMnemonicForms("clr"), "Implied");
  EXPECT_EQ(ListMnemonicForms("jmp"), "DirectPage");
  // Mnemonics match by exact case, so the upper-case name has no forms.
  EXPECT_EQ(ListMnemonicForms("CLR"), "");
}

}  // namespace
