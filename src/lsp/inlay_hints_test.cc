// Inlay hints: the listing row of each instruction line at its end.
#include "lsp/inlay_hints.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

CJson Hint(uint32_t line, uint32_t character, const std::string& label) {
  return {{"position", WritePosition({line, character})}, {"label", label}, {"paddingLeft", true}};
}

TEST(ListInlayHints, EachInstructionLineGetsItsListingRow) {
  const CDocument document(
      "start: clr\n"   // 0: 0000 00
      "\tldj start\n"  // 1: 0001 40 00
      "label:\n"       // 2: no instruction
      "; c\n"          // 3
      "\t.ORG $20\n"   // 4
      "\tfoo\n"        // 5: 0020, no code
      "\tadd #$1F\n",  // 6: 0020 20 1f
      1);
  EXPECT_EQ(ListInlayHints(document, CRange{{0, 0}, {6, 0}}),
            CJson::array({Hint(0, 10, "0000: 00"), Hint(1, 10, "0001: 40 00"), Hint(5, 4, "0020:"),
                          Hint(6, 9, "0020: 20 1f")}));
  EXPECT_EQ(ListInlayHints(document, CRange{{1, 0}, {1, 0}}),
            CJson::array({Hint(1, 10, "0001: 40 00")}));
  EXPECT_EQ(ListInlayHints(document, CRange{{2, 0}, {4, 9}}), CJson::array());
}

// A .BYTE line's bytes all at its end; an .EQU line has no room and no code.
TEST(ListInlayHints, ByteLinesShowEveryByte) {
  const CDocument document("\t.BYTE 1,2,3,-1,$7F\nK: .EQU 5\n\t.BYTE K,300\n", 1);
  EXPECT_EQ(ListInlayHints(document, CRange{{0, 0}, {3, 0}}),
            CJson::array({Hint(0, 19, "0000: 01 02 03 ff 7f"), Hint(2, 12, "0005:")}));
}

}  // namespace
