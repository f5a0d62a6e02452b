// Code bytes of every instruction form, and the range rules of immediate and
// direct-page values, from mnemonic and argument without a tokenizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/messages.h"
#include "encoder/assemble.h"
#include "encoder/instruction_table.h"
#include "message_line.h"

namespace {

using namespace epromasm;
using enum AddressingType;
using enum LineStatus;

// These four texts hold no value, so they are taken from the message functions themselves: the
// cases check which message is given, not its wording.
const std::string GREATER_THAN_255(ListingMessageLine(GreaterThan255Message()));
const std::string GREATER_THAN_FFF(ListingMessageLine(GreaterThanFffMessage()));
const std::string LDA_TOO_LARGE(ListingMessageLine(LdaTooLargeMessage()));
const std::string LDP_REFUSED(ListingMessageLine(LdpRefusedMessage()));

// Values as the messages show them, written out here so that the format is checked too.
std::string LdaTooSmall(const std::string& value) {
  // The value is passed as the message shows it, in hexadecimal with the sign before the dollar:
  // "-$1" for -1, "$F" for 15.
  return "***Argument Error: The Immediate extended argument," + value + " is too small!";
}
std::string LdaLowByte(const std::string& value) {
  return "***Warning: The Immediate extended argument," + value +
         "does not end in 00.  The lower byte is ignored.";
}
// Separate from BelowZero, because the page form drops the value and always gives 0x10, where the
// other immediate forms let it borrow from the opcode.
std::string LdaBelowZero(const std::string& value) {
  return "***Warning: The Immediate extended argument," + value +
         " is below 0; it is encoded as 0.";
}
// Shared by add, sub, ldj and ldp, whose opcode byte is the sum of opcode and value.
std::string BelowZero(const std::string& value) {
  return "***Warning: The Immediate argument," + value + " is below 0; it changes the opcode.";
}
// Takes the opcode, not the operand, since the operand is 0 in each such case: "$20" for add,
// "$30" for sub, "$40" for ldj.
std::string ZeroIsOneByte(const std::string& opcode) {
  return "***Warning: The Immediate argument 0 is encoded as the one byte " + opcode +
         ", the first byte of the two-byte form; write #$00 for the two-byte form.";
}
// Covers both ends of the range, values above 15 and values below 0.
std::string DirectPageWide(const std::string& value) {
  return "***Warning: The DirectPage argument," + value +
         " does not fit in 4 bits; it changes the opcode.";
}

// A warning leaves the status at LINE_OK and still has bytes, so such a case gives LINE_OK
// together with a text. A refused line has an empty byte list and an error status.
struct CCase {
  std::string m_strText;    // mnemonic, one blank, argument
  std::vector<int> m_code;  // the expected bytes; their count is the length
  LineStatus m_eStatus = LINE_OK;
  std::string m_strError = "";
};

// No label is known: every operand here is a number.
std::optional<int32_t> NoLabels(std::string_view) {
  return std::nullopt;
}

// Runs each text through Assemble, so the choice of the table row and the reading of the operand
// are tested along with the bytes. The trace names the failing line, as all cases share these
// checks.
void ExpectEncodings(const std::vector<CCase>& cases) {
  for (const CCase& expected : cases) {
    SCOPED_TRACE("line \"" + expected.m_strText + "\"");
    const size_t blank = expected.m_strText.find(' ');
    const std::string mnemonic = expected.m_strText.substr(0, blank);
    // Without a blank, find gives npos: the substr above then takes the whole text as the
    // mnemonic, and the argument must be set to empty here, since npos + 1 wraps round to 0 and
    // would repeat the mnemonic.
    const std::string argument =
        blank == std::string::npos ? "" : expected.m_strText.substr(blank + 1);
    const CEncoding encoding = Assemble(mnemonic, argument, NoLabels, EncodingPass::PASS_FIRST);
    // The code array has two places whatever the length, so only the first m_nLength bytes are
    // compared. A refused line has length 0 and gives an empty vector, which matches {}.
    const std::vector<int> code(encoding.m_byCode.begin(),
                                encoding.m_byCode.begin() + static_cast<long>(encoding.m_nLength));
    EXPECT_EQ(encoding.m_nLength, expected.m_code.size());
    EXPECT_EQ(code, expected.m_code);
    EXPECT_EQ(encoding.m_eStatus, expected.m_eStatus);
    EXPECT_EQ(ListingMessageLine(encoding.m_message), expected.m_strError);
    // A number is no label use.
    EXPECT_FALSE(encoding.m_use.has_value());
  }
}

TEST(EmitCode, EveryInstructionWithATypicalOperand) {
  struct CTypical {
    const char* m_strMnemonic;
    // Used only to match the case with a table row. Assemble is not given it and has to find the
    // addressing type from the argument.
    AddressingType m_eType;
    CCase m_encoding;
  };
  // Some mnemonics share a code: jmib and jeib both expect 0x51, jmi and jei both 0x59. In ldj
  // #$ABC the digit C joins opcode 0x40 to give 0x4C, and B and A form the second byte 0xBA.
  const std::vector<CTypical> cases = {
      {"clr", Implied, {"clr", {0x00}}},
      {"lda", Immediate, {"lda #$200", {0x02}}},
      {"inp", DirectPage, {"inp $5", {0x15}}},
      {"add", Immediate, {"add #5", {0x25}}},
      {"sub", Immediate, {"sub #$22", {0x30, 0x22}}},
      {"ldj", Immediate, {"ldj #$ABC", {0x4C, 0xBA}}},
      {"jppb", DirectPage, {"jppb $0", {0x50}}},
      {"jmib", DirectPage, {"jmib $0", {0x51}}},
      {"jeib", DirectPage, {"jeib $0", {0x51}}},
      {"jdrb", DirectPage, {"jdrb $0", {0x52}}},
      {"jltb", DirectPage, {"jltb $0", {0x53}}},
      {"jeqb", DirectPage, {"jeqb $0", {0x54}}},
      {"jncb", DirectPage, {"jncb $0", {0x55}}},
      {"ja0b", DirectPage, {"ja0b $0", {0x56}}},
      {"usb", Implied, {"usb", {0x57}}},
      {"jmp", DirectPage, {"jmp $0", {0x58}}},
      {"jmi", DirectPage, {"jmi $0", {0x59}}},
      {"jei", DirectPage, {"jei $0", {0x59}}},
      {"jdr", DirectPage, {"jdr $0", {0x5A}}},
      {"jlt", DirectPage, {"jlt $0", {0x5B}}},
      {"jeq", DirectPage, {"jeq $0", {0x5C}}},
      {"jnc", DirectPage, {"jnc $0", {0x5D}}},
      {"ja0", DirectPage, {"ja0 $0", {0x5E}}},
      {"nop", Implied, {"nop", {0x5F}}},
      {"add", DirectPage, {"add $3", {0x63}}},
      {"sub", DirectPage, {"sub $4", {0x74}}},
      {"ldp", Immediate, {"ldp #5", {0x85}}},
      {"out", DirectPage, {"out $F", {0x9F}}},
      {"lda", DirectPage, {"lda $7", {0xA7}}},
      {"cmp", DirectPage, {"cmp $8", {0xB8}}},
      {"ldi", DirectPage, {"ldi $9", {0xC9}}},
      {"sta", DirectPage, {"sta $A", {0xDA}}},
      {"vdr", Implied, {"vdr", {0xE0}}},
      {"ldj", Indirect, {"ldj [i]", {0xE1}}},
      {"xlt", Implied, {"xlt", {0xE2}}},
      {"mul", Indirect, {"mul [i]", {0xE3}}},
      {"llt", Implied, {"llt", {0xE4}}},
      {"wai", Implied, {"wai", {0xE5}}},
      {"sta", Indirect, {"sta [i]", {0xE6}}},
      {"add", Indirect, {"add [i]", {0xE7}}},
      {"sub", Indirect, {"sub [i]", {0xE8}}},
      {"and", Indirect, {"and [i]", {0xE9}}},
      {"lda", Indirect, {"lda [i]", {0xEA}}},
      {"lsr", Implied, {"lsr", {0xEB}}},
      {"lsl", Implied, {"lsl", {0xEC}}},
      {"asr", Implied, {"asr", {0xED}}},
      {"asrd", Implied, {"asrd", {0xEE}}},
      {"lsld", Implied, {"lsld", {0xEF}}},
      {"vin", Implied, {"vin", {0xF0}}},
      {"awd", Indirect, {"awd [i]", {0xF7}}},
  };
  // Every pair of mnemonic and type in the instruction set has its case.
  for (size_t i = 0; i < INSTRUCTION_COUNT - 1; ++i) {
    // The loop ends one short of INSTRUCTION_COUNT, so the last row of the table is not asked for
    // a case.
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    // Mnemonic and type must both match, because one mnemonic can have several rows: add appears
    // as Immediate, DirectPage and Indirect.
    const bool covered = std::any_of(cases.begin(), cases.end(), [&](const CTypical& c) {
      return row.m_strMnemonic == c.m_strMnemonic && row.m_eType == c.m_eType;
    });
    EXPECT_TRUE(covered) << "no case for row " << i;
  }
  // The loop above finds rows without a case; this count notices a case that was added twice or
  // that has no row. It has to be raised together with the table.
  ASSERT_EQ(cases.size(), 50u);

  std::vector<CCase> encodings;
  for (const CTypical& c : cases) {
    encodings.push_back(c.m_encoding);
  }
  ExpectEncodings(encodings);
}

// The page form keeps only bits 8 to 11 of the value, so $300 gives 0x03, and $310 gives the same
// byte with a warning about the lost $10. Values from 1 to 255 have no page and are refused, and
// so is anything above 4095, where bits 12 to 15 or higher ones would be lost.
TEST(EmitCode, LdaImmediate) {
  // The long form is refused even for 0 and for negative values: #0 gives 0x10, but #$0 counts as
  // too small. $F000 and 61440 are one value written in two ways and must fail alike.
  ExpectEncodings({
      {"lda #0", {0x10}},
      {"lda #-1", {0x10}, LINE_OK, LdaBelowZero("-$1")},
      {"lda #-300", {0x10}, LINE_OK, LdaBelowZero("-$12C")},
      {"lda #1", {}, LINE_ERROR, LdaTooSmall("$1")},
      {"lda #5", {}, LINE_ERROR, LdaTooSmall("$5")},
      {"lda #15", {}, LINE_ERROR, LdaTooSmall("$F")},
      {"lda #16", {}, LINE_ERROR, LdaTooSmall("$10")},
      {"lda #255", {}, LINE_ERROR, LdaTooSmall("$FF")},
      {"lda #$50", {}, LINE_ERROR, LdaTooSmall("$50")},
      // The long form never fits the one-byte page form.
      {"lda #$0", {}, LINE_ERROR, LdaTooSmall("$0")},
      {"lda #$05", {}, LINE_ERROR, LdaTooSmall("$5")},
      {"lda #$0FF", {}, LINE_ERROR, LdaTooSmall("$FF")},
      {"lda #$0FFFFFFFF", {}, LINE_ERROR, LdaTooSmall("-$1")},
      {"lda #$080000000", {}, LINE_ERROR, LdaTooSmall("-$80000000")},
      {"lda #256", {0x01}},
      {"lda #$0100", {0x01}},
      {"lda #$300", {0x03}},
      {"lda #$0F00", {0x0F}},
      {"lda #$310", {0x03}, LINE_OK, LdaLowByte("$310")},
      {"lda #4095", {0x0F}, LINE_OK, LdaLowByte("$FFF")},
      {"lda #4096", {}, LINE_ERROR, LDA_TOO_LARGE},
      {"lda #$1300", {}, LINE_ERROR, LDA_TOO_LARGE},
      {"lda #61440", {}, LINE_ERROR, LDA_TOO_LARGE},
      {"lda #$F000", {}, LINE_ERROR, LDA_TOO_LARGE},
      {"lda #2147483647", {}, LINE_ERROR, LDA_TOO_LARGE},
  });
}

// Both rows follow the same rules and differ only in the opcode, 0x20 or 0x30. The cases sit on
// the borders: 15 still joins the opcode, 16 needs a second byte, 255 is the last that fits and
// 256 is a range error.
TEST(EmitCode, AddAndSubImmediate) {
  // Negative short values are added to the opcode and cut to 8 bits: for add #-300, 32 - 300 is
  // -268, whose low byte is 0xF4. In the long form -1 goes into the second byte instead, so
  // #$0FFFFFFFF gives 0x20, 0xFF without a warning. #0 is one byte with a warning, #$0 the full
  // two bytes.
  ExpectEncodings({
      {"add #0", {0x20}, LINE_OK, ZeroIsOneByte("$20")},
      {"add #1", {0x21}},
      {"add #15", {0x2F}},
      {"add #16", {0x20, 0x10}},
      {"add #20", {0x20, 0x14}},
      {"add #255", {0x20, 0xFF}},
      {"add #256", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #4095", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #4096", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #61440", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #$F000", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #-1", {0x1F}, LINE_OK, BelowZero("-$1")},
      {"add #-300", {0xF4}, LINE_OK, BelowZero("-$12C")},
      {"add #$FFFFFFFF", {0x1F}, LINE_OK, BelowZero("-$1")},
      {"add #-2147483648", {0x20}, LINE_OK, BelowZero("-$80000000")},
      {"add #$1F", {0x20, 0x1F}},
      {"add #$0", {0x20, 0x00}},
      {"add #$05", {0x20, 0x05}},
      {"add #$0FF", {0x20, 0xFF}},
      {"add #$0100", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #$0FFFFFFFF", {0x20, 0xFF}},

      {"sub #0", {0x30}, LINE_OK, ZeroIsOneByte("$30")},
      {"sub #1", {0x31}},
      {"sub #15", {0x3F}},
      {"sub #16", {0x30, 0x10}},
      {"sub #255", {0x30, 0xFF}},
      {"sub #256", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #4095", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #4096", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #61440", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #-1", {0x2F}, LINE_OK, BelowZero("-$1")},
      {"sub #-300", {0x04}, LINE_OK, BelowZero("-$12C")},
      {"sub #$0", {0x30, 0x00}},
      {"sub #$05", {0x30, 0x05}},
      {"sub #$0FF", {0x30, 0xFF}},
      {"sub #$0100", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #$0FFFFFFFF", {0x30, 0xFF}},
  });
}

// Every positive value takes two bytes here, even 1, since the form always holds three hexadecimal
// digits. 16 has the digits 0, 1, 0 and gives 0x40, 0x10; 256 has its 1 in the last digit and
// gives 0x40, 0x01. Only a short value of 0 or below shrinks to one byte.
TEST(EmitCode, LdjImmediate) {
  // For #$0FFFFFFEF the value is -17: the lowest digit is -1, which turns 0x40 into 0x3F, and the
  // middle digit is also -1, so the second byte is -16, or 0xF0. With -16 the lowest digit is 0
  // and the opcode byte stays 0x40, yet the warning is the same, as it depends on the sign alone.
  ExpectEncodings({
      {"ldj #0", {0x40}, LINE_OK, ZeroIsOneByte("$40")},
      {"ldj #1", {0x41, 0x00}},
      {"ldj #5", {0x45, 0x00}},
      {"ldj #15", {0x4F, 0x00}},
      {"ldj #16", {0x40, 0x10}},
      {"ldj #255", {0x4F, 0xF0}},
      {"ldj #256", {0x40, 0x01}},
      {"ldj #2748", {0x4C, 0xBA}},
      {"ldj #$ABC", {0x4C, 0xBA}},
      {"ldj #$0ABC", {0x4C, 0xBA}},
      {"ldj #4095", {0x4F, 0xFF}},
      {"ldj #4096", {}, LINE_RANGE_ERROR, GREATER_THAN_FFF},
      {"ldj #61440", {}, LINE_RANGE_ERROR, GREATER_THAN_FFF},
      {"ldj #$F000", {}, LINE_RANGE_ERROR, GREATER_THAN_FFF},
      {"ldj #2147483647", {}, LINE_RANGE_ERROR, GREATER_THAN_FFF},
      {"ldj #-1", {0x3F}, LINE_OK, BelowZero("-$1")},
      {"ldj #-300", {0x14}, LINE_OK, BelowZero("-$12C")},
      {"ldj #-2147483648", {0x40}, LINE_OK, BelowZero("-$80000000")},
      {"ldj #$0", {0x40, 0x00}},
      {"ldj #$05", {0x45, 0x00}},
      {"ldj #$0FF", {0x4F, 0xF0}},
      {"ldj #$0100", {0x40, 0x01}},
      // Negative long-form values: the digits come from truncating division,
      // the bytes are kept, and the borrow is warned of as in the short form.
      {"ldj #$0FFFFFFFF", {0x3F, 0x00}, LINE_OK, BelowZero("-$1")},
      {"ldj #$0FFFFFFEF", {0x3F, 0xF0}, LINE_OK, BelowZero("-$11")},
      {"ldj #$0FFFFFFF0", {0x40, 0xF0}, LINE_OK, BelowZero("-$10")},
      {"ldj #$080000000", {0x40, 0x00}, LINE_OK, BelowZero("-$80000000")},
  });
}

// There is no second byte to fall back on, so 16 to 255 and long forms up to 255 are refused with
// ldp's own message. Above 255 the general range error comes first, whatever the spelling, which
// is why #$0100 and #256 agree. Negative short values still borrow: 128 - 300 is -172, low byte
// 0x54.
TEST(EmitCode, LdpImmediate) {
  ExpectEncodings({
      {"ldp #0", {0x80}},  // no two-byte form to start: no warning
      {"ldp #1", {0x81}},
      {"ldp #15", {0x8F}},
      {"ldp #-1", {0x7F}, LINE_OK, BelowZero("-$1")},
      {"ldp #-300", {0x54}, LINE_OK, BelowZero("-$12C")},
      {"ldp #16", {}, LINE_ERROR, LDP_REFUSED},
      {"ldp #255", {}, LINE_ERROR, LDP_REFUSED},
      {"ldp #$0", {}, LINE_ERROR, LDP_REFUSED},
      {"ldp #$05", {}, LINE_ERROR, LDP_REFUSED},
      {"ldp #$0FF", {}, LINE_ERROR, LDP_REFUSED},
      {"ldp #$0FFFFFFFF", {}, LINE_ERROR, LDP_REFUSED},
      {"ldp #256", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"ldp #300", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"ldp #4095", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"ldp #4096", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"ldp #61440", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"ldp #$0100", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
  });
}

// Direct-page operands have no long form, so $10, $010 and 16 give the same byte. None of these
// values is refused: one outside 0 to 15 is added all the same and the low 8 bits are kept, so inp
// 300 is 0x10 + 0x12C = 0x13C, stored as 0x3C.
TEST(EmitCode, DirectPageValues) {
  // sta $10 shows why the warning matters: 0xD0 + 0x10 is 0xE0, the code of vdr. The two extreme
  // 32-bit values check that the sum is made in a wider type: 0x10 + 0x7FFFFFFF would overflow 32
  // bits, and its low byte is 0x0F.
  ExpectEncodings({
      {"inp $0", {0x10}},
      {"inp 0", {0x10}},
      {"inp $F", {0x1F}},
      {"inp 15", {0x1F}},
      {"out 15", {0x9F}},
      // Values beyond four bits still add into the opcode, with a warning.
      {"inp $10", {0x20}, LINE_OK, DirectPageWide("$10")},
      {"inp 16", {0x20}, LINE_OK, DirectPageWide("$10")},
      {"inp $010", {0x20}, LINE_OK, DirectPageWide("$10")},
      {"sta $10", {0xE0}, LINE_OK, DirectPageWide("$10")},
      {"inp $1F", {0x2F}, LINE_OK, DirectPageWide("$1F")},
      {"inp $1f", {0x2F}, LINE_OK, DirectPageWide("$1F")},
      {"out 255", {0x8F}, LINE_OK, DirectPageWide("$FF")},
      {"inp 300", {0x3C}, LINE_OK, DirectPageWide("$12C")},
      {"inp -1", {0x0F}, LINE_OK, DirectPageWide("-$1")},
      {"inp $FFFFFFFF", {0x0F}, LINE_OK, DirectPageWide("-$1")},
      {"ldi -16", {0xB0}, LINE_OK, DirectPageWide("-$10")},
      {"inp 2147483647", {0x0F}, LINE_OK, DirectPageWide("$7FFFFFFF")},
      {"inp -2147483648", {0x10}, LINE_OK, DirectPageWide("-$80000000")},
  });
}

}  // namespace
