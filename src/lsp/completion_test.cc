// What is offered where: mnemonics and directives for the mnemonic, labels
// and [i] for the operand, nothing in a comment.
#include "lsp/completion.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace epromasm;

// Positions in these tests are zero-based line and column, and a tab counts as one column: in
// "\tjmp l" the tab is column 0, jmp fills 1 to 3, and l spans 5 to 6. A line inserted here moves
// the indices of all lines below it.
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

// A set folds repeated names together, so a test that cares about duplicates must compare its size
// with the item count.
std::set<std::string> Labels(const CJson& list) {
  std::set<std::string> labels;
  for (const CJson& item : list["items"]) {
    labels.insert(item["label"].get<std::string>());
  }
  return labels;
}

// The pointer leads into the list passed in. A list made within the call lives until the end of
// that full expression, so tests that use an item later keep the list in a variable.
const CJson* ItemOf(const CJson& list, const std::string& label) {
  for (const CJson& item : list["items"]) {
    if (item["label"] == label) {
      return &item;
    }
  }
  return nullptr;
}

// The expected edit as the JSON the server writes, on one line with the end exclusive. Equal start
// and end mean a pure insertion.
CJson Replaced(uint32_t line, uint32_t start, uint32_t end) {
  return WriteRange(CRange{{line, start}, {line, end}});
}

TEST(CompleteAt, MnemonicsAndDirectivesWhereAMnemonicStands) {
  const CDocument document(PROGRAM, 1);
  // Three places count as a mnemonic's: after the typed "ad", after "x: " where the label is
  // finished, and inside the first word "loop" while it could still become a mnemonic.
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
  // Columns 1 to 3 are the typed "ad"; the tab before it is kept.
  EXPECT_EQ((*add)["textEdit"]["range"], Replaced(1, 1, 3));
}

TEST(CompleteAt, LabelsAndIndirectWhereAnOperandStands) {
  const CDocument document(PROGRAM, 1);
  const CJson jump = CompleteAt(document, {2, 6});
  // x is offered although l was typed, so the typed prefix does not filter the list. [i] is absent
  // because jmp has no Indirect form.
  EXPECT_EQ(Labels(jump), (std::set<std::string>{"loop", "x"}));
  EXPECT_EQ((*ItemOf(jump, "loop"))["detail"], "000000");
  EXPECT_EQ((*ItemOf(jump, "loop"))["textEdit"]["range"], Replaced(2, 5, 6));
  // After '#' the name is what is replaced.
  const CJson immediate = CompleteAt(document, {3, 6});
  EXPECT_EQ(Labels(immediate), (std::set<std::string>{"loop", "x"}));
  // Nothing follows the '#' yet, so the range is empty at 6 and the '#' survives the edit.
  EXPECT_EQ((*ItemOf(immediate, "x"))["textEdit"]["range"], Replaced(3, 6, 6));
  // sta gets [i] even before anything is typed, unlike jmp above.
  EXPECT_EQ(Labels(CompleteAt(document, {7, 5})), (std::set<std::string>{"loop", "x", "[i]"}));
  EXPECT_TRUE(Labels(CompleteAt(document, {8, 6})).empty());  // an unknown mnemonic
}

TEST(CompleteAt, OnlyDirectivesAfterADotAndNothingInAComment) {
  const CDocument document(PROGRAM, 1);
  // The cursor stands after ".O", and the range checked below starts at the dot, so an accepted
  // ".SIZE" does not end up as "..SIZE".
  const CJson directives = CompleteAt(document, {5, 3});
  EXPECT_EQ(Labels(directives),
            (std::set<std::string>{".ORG", ".SIZE", ".EQU", ".BYTE", ".INCLUDE", ".INCBIN"}));
  EXPECT_EQ((*ItemOf(directives, ".SIZE"))["textEdit"]["range"], Replaced(5, 1, 3));
  EXPECT_TRUE(Labels(CompleteAt(document, {4, 8})).empty());
  EXPECT_TRUE(Labels(CompleteAt(document, {4, 6})).empty());  // right after the ';'
  EXPECT_TRUE(Labels(CompleteAt(document, {8, 8})).empty());  // past the argument
}

// Each name with a kind and a detail that tell code, data and values apart.
TEST(CompleteAt, LabelsOfCodeDataAndValuesAreToldApart) {
  // nop takes the byte at 0000, which puts T at 0001. The .EQU lines are shown by value, in hex
  // and in decimal, with -1 written as 32 bits.
  const CDocument document(
      "go: nop\n"       // 0: code at 0000
      "T: .BYTE 1,2\n"  // 1: data at 0001
      "N: .EQU 100\n"   // 2: a value
      "M: .EQU -1\n"    // 3
      "\tldj #\n",      // 4
      1);
  const CJson list = CompleteAt(document, {4, 6});
  const struct {
    std::string m_strName;
    int32_t m_nKind;
    std::string m_strDetail;
  } cases[] = {
      {"go", LSP_COMPLETION_FUNCTION, "000000"},
      {"T", LSP_COMPLETION_VARIABLE, "000001"},
      {"N", LSP_COMPLETION_CONSTANT, ".EQU $0064 (100)"},
      {"M", LSP_COMPLETION_CONSTANT, ".EQU $FFFFFFFF (-1)"},
  };
  for (const auto& c : cases) {
    const CJson* item = ItemOf(list, c.m_strName);
    // Stops the test here, since the checks below dereference the item.
    ASSERT_NE(item, nullptr) << c.m_strName;
    EXPECT_EQ((*item)["kind"], c.m_nKind) << c.m_strName;
    EXPECT_EQ((*item)["detail"], c.m_strDetail) << c.m_strName;
  }
}

TEST(CompleteAt, ByteItemsIndirectAndDirectPageOperands) {
  const CDocument document(
      "SMALL: .EQU 7\n"  // 0
      "BIG: .EQU 300\n"  // 1
      "\t.BYTE 1,S\n"    // 2: after a comma: the item is replaced
      "\tadd [\n"        // 3: only [i]
      "\tout \n"         // 4: a DirectPage operand: 4-bit values first
      "\tadd #\n",       // 5: an Immediate one: no order
      1);
  // In "\t.BYTE 1,S" the S spans 9 to 10, so the item after the comma is replaced and "1," stays.
  const CJson item = CompleteAt(document, {2, 10});
  EXPECT_EQ(Labels(item), (std::set<std::string>{"SMALL", "BIG"}));
  EXPECT_EQ((*ItemOf(item, "SMALL"))["textEdit"]["range"], Replaced(2, 9, 10));
  // Column 7 is before the 1. Nothing of the item lies left of the cursor, so the edit inserts
  // there.
  const CJson first = CompleteAt(document, {2, 7});
  EXPECT_EQ((*ItemOf(first, "BIG"))["textEdit"]["range"], Replaced(2, 7, 7));

  const CJson indirect = CompleteAt(document, {3, 6});
  EXPECT_EQ(Labels(indirect), (std::set<std::string>{"[i]"}));
  // The range takes in the typed '[', as the inserted [i] brings its own.
  EXPECT_EQ((*ItemOf(indirect, "[i]"))["textEdit"]["range"], Replaced(3, 5, 6));

  // SMALL is 7 and fits in 4 bits (0 to 15), BIG is 300 and does not, so SMALL must sort first.
  const CJson direct = CompleteAt(document, {4, 5});
  EXPECT_LT((*ItemOf(direct, "SMALL"))["sortText"].get<std::string>(),
            (*ItemOf(direct, "BIG"))["sortText"].get<std::string>());
  EXPECT_FALSE(ItemOf(CompleteAt(document, {5, 6}), "BIG")->contains("sortText"));
}

TEST(ListMnemonicForms, TheAddressingTypesTheEncoderFinds) {
  EXPECT_EQ(ListMnemonicForms("add"), "Immediate, DirectPage, Indirect");
  EXPECT_EQ(ListMnemonicForms("ldj"),
            "Immediate, Indirect");  // its second Indirect row is never found
  EXPECT_EQ(ListMnemonicForms("clr"), "Implied");
  EXPECT_EQ(ListMnemonicForms("jmp"), "DirectPage");
  // The lookup is case-sensitive: the upper case name is unknown and gives an empty string.
  EXPECT_EQ(ListMnemonicForms("CLR"), "");
}

}  // namespace

namespace {

// After an operator of an expression the name after it is replaced, in an
// operand, a .BYTE item and a .EQU or .ORG value.
TEST(CompleteAt, NamesAfterAnOperator) {
  const CDocument document(
      "LOOP: nop\n"       // 0
      "\tadd #LOOP+\n"    // 1
      "\t.BYTE 1,2*L\n"   // 2
      "N:\t.EQU LOOP-\n"  // 3
      "\t.ORG (L\n"       // 4
      "\tldj <\n"         // 5
      "\t.EQU \n",        // 6: a value without an operator: nothing, as before
      1);
  // '(' and '<' count as operators here too. In "\t.BYTE 1,2*L" the '*' is column 10, so L, 11 to
  // 12, is replaced and "2*" stays.
  const struct {
    CPosition m_at;
    CJson m_range;
  } cases[] = {
      {{1, 11}, Replaced(1, 11, 11)}, {{2, 12}, Replaced(2, 11, 12)},
      {{3, 13}, Replaced(3, 13, 13)}, {{4, 8}, Replaced(4, 7, 8)},
      {{5, 6}, Replaced(5, 6, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_at.m_nLine);
    const CJson list = CompleteAt(document, c.m_at);
    // N is offered even within its own .EQU line.
    EXPECT_EQ(Labels(list), (std::set<std::string>{"LOOP", "N"}));
    EXPECT_EQ((*ItemOf(list, "LOOP"))["textEdit"]["range"], c.m_range);
  }
  EXPECT_TRUE(Labels(CompleteAt(document, {6, 6})).empty());
}

}  // namespace
