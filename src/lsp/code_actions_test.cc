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
