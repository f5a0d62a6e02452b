// The quick fix of a zero operand that gave the first byte of a two-byte form alone.
#include "lsp/code_actions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

const std::string URI = "file:///p.asm";

CJson Range(uint32_t line, uint32_t start, uint32_t endLine, uint32_t end) {
  return WriteRange(CRange{{line, start}, {endLine, end}});
}

CJson Fix(uint32_t line, uint32_t start, uint32_t end, const std::string& warning) {
  const CJson range = Range(line, start, line, end);
  return {{"title", "Write #$00 for the two-byte form"},
          {"kind", "quickfix"},
          {"isPreferred", true},
          {"diagnostics",
           {{{"range", range}, {"severity", 2}, {"source", "epromasm"}, {"message", warning}}}},
          {"edit", {{"changes", {{URI, {{{"range", range}, {"newText", "#$00"}}}}}}}}};
}

std::string ZeroWarning(const std::string& opcode) {
  return "The Immediate argument 0 is encoded as the one byte $" + opcode +
         ", the first byte of the two-byte form; write #$00 for the two-byte form.";
}

TEST(ListCodeActions, TheZeroOperandsOfTwoByteFormsAndNothingElse) {
  const CDocument document(
      "\tadd #0\n"    // 0: fixed
      "\tsub #00\n"   // 1: decimal, so no long form: fixed
      "\tldj #0\n"    // 2: fixed
      "\tadd #$0\n"   // 3: the long form already: no warning
      "\tldp #0\n"    // 4: no two-byte form: no warning
      "\tadd 0\n"     // 5: DirectPage
      "\tadd #-1\n",  // 6: another warning, without a fix
      1);
  EXPECT_EQ(ListCodeActions(document, URI, CRange{{0, 0}, {6, 0}}, true),
            CJson::array({Fix(0, 5, 7, ZeroWarning("20")), Fix(1, 5, 8, ZeroWarning("30")),
                          Fix(2, 5, 7, ZeroWarning("40"))}));
  EXPECT_EQ(ListCodeActions(document, URI, CRange{{1, 3}, {1, 3}}, true),
            CJson::array({Fix(1, 5, 8, ZeroWarning("30"))}));
  EXPECT_EQ(ListCodeActions(document, URI, CRange{{0, 0}, {6, 0}}, false), CJson::array());
}

}  // namespace

namespace {

std::vector<std::string> Titles(const CJson& actions) {
  std::vector<std::string> titles;
  for (const CJson& action : actions) {
    titles.push_back(action["title"].get<std::string>());
  }
  return titles;
}

// The two commonest mistakes: a mnemonic misspelt or in the wrong case, and
// a name misspelt; the nearest words first, at most three, the nearest
// preferred, each replacing the word.
TEST(ListCodeActions, TheNearestMnemonicsAndNames) {
  const CDocument document(
      "display: nop\n"   // 0
      "\tNOP\n"          // 1: nop, by case alone
      "\tldaa #1\n"      // 2
      "\tjmp dispaly\n"  // 3
      "\tqqqqqqqq\n",    // 4: nothing near
      1);
  const CJson nop = ListCodeActions(document, URI, CRange{{1, 0}, {1, 0}}, true);
  ASSERT_FALSE(nop.empty());
  EXPECT_EQ(nop[0]["title"], "Change to nop");
  EXPECT_EQ(nop[0]["isPreferred"], true);
  EXPECT_EQ(nop[0]["edit"]["changes"][URI][0]["range"], Range(1, 1, 1, 4));
  EXPECT_EQ(nop[0]["edit"]["changes"][URI][0]["newText"], "nop");
  EXPECT_LE(nop.size(), 3u);

  const CJson lda = ListCodeActions(document, URI, CRange{{2, 0}, {2, 0}}, true);
  ASSERT_FALSE(lda.empty());
  EXPECT_LE(lda.size(), 3u);
  EXPECT_EQ(lda[0]["title"], "Change to lda");
  for (size_t i = 1; i < lda.size(); ++i) {
    EXPECT_EQ(lda[i]["isPreferred"], false);
  }

  const CJson name = ListCodeActions(document, URI, CRange{{3, 0}, {3, 0}}, true);
  EXPECT_EQ(Titles(name), std::vector<std::string>{"Change to display"});
  EXPECT_EQ(name[0]["edit"]["changes"][URI][0]["range"], Range(3, 5, 3, 12));
  EXPECT_EQ(name[0]["diagnostics"][0]["message"], "Undefined label: dispaly");

  EXPECT_TRUE(ListCodeActions(document, URI, CRange{{4, 0}, {4, 0}}, true).empty());
}

}  // namespace
