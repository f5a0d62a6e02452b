// The hover: an instruction's listing row and how its row encoded it; a
// label's address and uses, in the label report's words.
#include "lsp/hover.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

// Addresses and bytes worked out by hand from the instruction set.
const char* const PROGRAM =
    "start:  clr\n"        // 0: 0000 00
    "        ldj loop\n"   // 1: 0001 45 00, loop is 5
    "        add #$1F\n"   // 2: 0003 20 1f
    "loop:   sub #1\n"     // 3: 0005 31
    "        ldj start\n"  // 4: 0006 40 00, a label is the two-byte form even for 0
    "        add #0\n"     // 5: 0008 20, with the warning
    "        inp $3\n"     // 6: 0009 13
    "        lda #$300\n"  // 7: 000a 03
    "        foo\n"        // 8: 000b, no code
    "        .ORG $100\n"  // 9
    "        jmp loop\n"   // 10: 0100 5d
    "        ldp #5\n"     // 11: 0101 85
    "        sta [i]\n"    // 12: 0102 e6
    "        ldj #0\n"     // 13: 0103 40, with the warning
    "        add #300\n";  // 14: 0104, refused

// Reduces a hover to its text so that the cases compare plain strings. A null hover becomes
// "<null>", which keeps it apart from a hover whose text is empty. Line and character both count
// from 0.
std::string HoverText(const CDocument& document, uint32_t line, uint32_t character) {
  const CJson hover = FindHover(document, CPosition{line, character});
  return hover.is_null() ? "<null>" : hover["contents"]["value"].get<std::string>();
}

TEST(FindHover, InstructionsShowTheirListingRowAndTheirForm) {
  const CDocument document(PROGRAM, 1);
  const struct {
    uint32_t m_nLine;
    uint32_t m_nCharacter;
    std::string m_strText;
  } cases[] = {
      {0, 8, "0000: 00\nclr, Implied, one-byte form"},
      {1, 8, "0001: 45 00\nldj, Immediate, two-byte address form"},
      {2, 8, "0003: 20 1f\nadd, Immediate, two-byte form"},
      {2, 15, "0003: 20 1f\nadd, Immediate, two-byte form"},  // on the argument
      {2, 16, "0003: 20 1f\nadd, Immediate, two-byte form"},  // right after it
      {3, 8, "0005: 31\nsub, Immediate, one-byte form, the operand added to the opcode"},
      {4, 8, "0006: 40 00\nldj, Immediate, two-byte address form"},
      // A line's message beside its row.
      {5, 13,
       "0008: 20 warning: The Immediate argument 0 is encoded as the one byte $20, the first "
       "byte of the two-byte form; write #$00 for the two-byte form.\nadd, Immediate, first byte "
       "of the two-byte form"},
      {6, 8, "0009: 13\ninp, DirectPage, one-byte form, the operand added to the opcode"},
      {7, 8, "000a: 03\nlda, Immediate, one-byte page form"},
      {8, 8, "000b: error: Unknown Mnemonic: foo"},
      {10, 8, "0100: 5d\njmp, DirectPage, one-byte form, the operand added to the opcode"},
      {11, 8, "0101: 85\nldp, Immediate, one-byte form, the operand added to the opcode"},
      {12, 8, "0102: e6\nsta, Indirect, one-byte form"},
      {13, 8,
       "0103: 40 warning: The Immediate argument 0 is encoded as the one byte $40, the first "
       "byte of the two-byte form; write #$00 for the two-byte form.\nldj, Immediate, first byte "
       "of the two-byte address form"},
      {14, 8, "0104: error: Immediate Argument greater than 255.\nadd, Immediate, no code"},
      // A directive: what it set.
      {9, 9, ".ORG: the next line's address is $0100 (256)"},
      // Not on an instruction: before it, between label and mnemonic, a
      // directive's indentation, past the text.
      {1, 2, "<null>"},
      {3, 6, "<null>"},
      {9, 2, "<null>"},
      {40, 0, "<null>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoverText(document, c.m_nLine, c.m_nCharacter), c.m_strText)
        << c.m_nLine << ":" << c.m_nCharacter;
  }
}

TEST(FindHover, LabelsShowTheirAddressAndEveryUse) {
  const CDocument document(PROGRAM, 1);
  // loop is at 5, so the ldj at 1 refers forward to it and the jmp at hex 100 refers backward. The
  // definition is not counted as a use, and label addresses have six digits where listing rows
  // have four.
  const std::string loop =
      "loop: 000005, used 2 times\n"
      "Forward LDJ Reference At: 000001\n"
      "Backward DirectPage Reference At: 000100";
  EXPECT_EQ(HoverText(document, 3, 0), loop);   // the definition
  EXPECT_EQ(HoverText(document, 1, 14), loop);  // a use
  EXPECT_EQ(HoverText(document, 10, 12), loop);
  EXPECT_EQ(HoverText(document, 0, 2),
            "start: 000000, used 1 time\nBackward LDJ Reference At: 000006");

  // A name without a definition still gets a hover at its use, and the use counts as Forward. The
  // tab is one character, so gone starts at column 5.
  const CDocument undefined("\tjmp gone\n", 1);
  EXPECT_EQ(HoverText(undefined, 0, 6),
            "gone: not defined, used 1 time\nForward DirectPage Reference At: 000000");
}

TEST(FindHover, DataLinesAndTheirNames) {
  const CDocument document(
      "KEYS: .EQU $3\n"          // 0: 0000, no room, no code
      "\tinp KEYS\n"             // 1: 0000 13
      "tab: .BYTE 1,KEYS,$FF\n"  // 2: 0001 01 03 ff
      "\t.BYTE\n",               // 3: 0004, refused
      1);
  const std::string keys =
      "KEYS: 000003, used 2 times\n"
      "Backward DirectPage Reference At: 000000\n"
      "Backward Byte Reference At: 000001";
  const struct {
    uint32_t m_nLine;
    uint32_t m_nCharacter;
    std::string m_strText;
  } cases[] = {
      {0, 7, "0000:\n.EQU, a value for its label, no code"},
      {0, 1, keys},
      {2, 6, "0001: 01 03 ff\n.BYTE, 3 bytes of data"},
      {2, 14, keys},
      {3, 2, "0004: error: .BYTE needs a value.\n.BYTE, no code"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoverText(document, c.m_nLine, c.m_nCharacter), c.m_strText)
        << c.m_nLine << ":" << c.m_nCharacter;
  }
}

// Each é is two bytes but one character, so the name is five bytes long and three columns wide.
// The use starts at byte 11 but must be reported at column 9; a range given in bytes would fail
// here.
TEST(FindHover, TheRangeIsTheLabelOrTheInstruction) {
  const CDocument document("\xc3\xa9t\xc3\xa9: jmp \xc3\xa9t\xc3\xa9\n", 1);
  const CJson label = FindHover(document, CPosition{0, 9});
  EXPECT_EQ(label["range"], CJson::parse(R"({"start":{"line":0,"character":9},
                                             "end":{"line":0,"character":12}})"));
  // The instruction's range runs from the mnemonic to the end of the argument and leaves out the
  // label in front of it.
  const CJson instruction = FindHover(document, CPosition{0, 5});
  EXPECT_EQ(instruction["range"], CJson::parse(R"({"start":{"line":0,"character":5},
                                                   "end":{"line":0,"character":12}})"));
  EXPECT_EQ(instruction["contents"]["kind"], "plaintext");
}

}  // namespace

namespace {

TEST(FindHover, DirectivesShowWhatTheySetOrWhyNot) {
  const CDocument document(
      "\t.SIZE 16384\n"  // 0
      "\t.ORG $1G\n"     // 1: refused
      "x .ORG 5\n",      // 2: the text before is lost
      1);
  EXPECT_EQ(HoverText(document, 0, 2), ".SIZE: an EPROM of 16384 bytes, 4096 in each image file");
  EXPECT_EQ(HoverText(document, 1, 7),
            ".ORG: the address is not changed\nerror: The .ORG value \"$1G\" is not a number.  "
            "The address is not changed.");
  EXPECT_EQ(HoverText(document, 2, 3),
            ".ORG: the next line's address is $0005 (5)\nwarning: The text before .ORG on this "
            "line is ignored.");
}

}  // namespace

namespace {

// Values and bytes worked out by hand: TBL is 0, PORT $1234, LATER $20.
const char* const EXPRESSIONS =
    "PORT:\t.EQU $1234\n"        // 0
    "TBL:\tadd #TBL+2\n"         // 1: 0000 20 02, a name asks for the two-byte form
    "\tldj LATER-1\n"            // 2: 0002 4f 10, worked out again in the forward pass
    "\tadd #>PORT ; hi\n"        // 3: 0004 20 12
    "BASE:\t.EQU TBL+$10\n"      // 4: 0006, $10
    "\t.ORG BASE*2\n"            // 5
    "LATER:\t.BYTE <PORT,1-2\n"  // 6: 0020 34 ff
    "M:\t.EQU 1-2\n"             // 7: 0022, -1
    "\tlda #1/0\n";              // 8: 0022, refused: no value

TEST(FindHover, AnExpressionShowsItsValueBesideTheBytes) {
  const CDocument document(EXPRESSIONS, 1);
  const struct {
    uint32_t m_nLine;
    uint32_t m_nCharacter;
    std::string m_strText;
  } cases[] = {
      {1, 14, "0000: 20 02 = $0002 (2)\nadd, Immediate, two-byte form"},  // on the '2'
      {1, 9, "0000: 20 02 = $0002 (2)\nadd, Immediate, two-byte form"},   // on the '#'
      {1, 5, "0000: 20 02\nadd, Immediate, two-byte form"},  // on the mnemonic: no value
      {2, 11, "0002: 4f 10 = $001F (31)\nldj, Immediate, two-byte address form"},
      {3, 6, "0004: 20 12 = $0012 (18)\nadd, Immediate, two-byte form"},
      {4, 15, "0006: = $0010 (16)\n.EQU, a value for its label, no code"},
      // Each .BYTE item its own value.
      {6, 13, "0020: 34 ff = $0034 (52)\n.BYTE, 2 bytes of data"},
      {6, 20, "0020: 34 ff = $FFFFFFFF (-1)\n.BYTE, 2 bytes of data"},
      {6, 8, "0020: 34 ff\n.BYTE, 2 bytes of data"},
      {7, 9, "0022: = $FFFFFFFF (-1)\n.EQU, a value for its label, no code"},
      {8, 8, "0022: error: The expression #1/0 divides by zero.\nlda, Immediate, no code"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoverText(document, c.m_nLine, c.m_nCharacter), c.m_strText)
        << c.m_nLine << ":" << c.m_nCharacter;
  }
  // A name inside an expression is the label's hover.
  EXPECT_EQ(HoverText(document, 2, 6).substr(0, 15), "LATER: 000020, ");
}

}  // namespace
