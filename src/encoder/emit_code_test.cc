// Code bytes of every instruction form, and the range rules of immediate and
// direct-page values, seen through whole lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoder/instruction_table.h"
#include "source/source_line.h"
#include "symbols/label_table.h"

namespace {

const std::string GREATER_THAN_255 = "***Syntax Error: Immediate Argument greater than 255.";
const std::string GREATER_THAN_FFF =
    "***Syntax Error: Immediate Argument too large. It is greater than 0xfff (4096).";
const std::string LDA_TOO_LARGE =
    "***Argument Error: The Immediate extended argument is too large!";
const std::string LDP_REFUSED =
    "***Argument Error: The instruction doesn't support either arguments greater than 16 or "
    "leading zeros.";

std::string LdaTooSmall(const std::string& value) {
  return "***Argument Error: The Immediate extended argument," + value + " is too small!";
}
std::string LdaLowByte(const std::string& value) {
  return "***Warning: The Immediate extended argument," + value +
         "does not end in 00.  The lower byte is ignored.";
}
std::string DirectPageWide(const std::string& value) {
  return "***Warning: The DirectPage argument," + value +
         " does not fit in 4 bits; it changes the opcode.";
}

struct CEncoding {
  std::string m_strText;
  std::vector<int> m_code;  // the expected bytes; their count is the length
  int32_t m_nStatus = LINE_OK;
  std::string m_strError = "";
};

std::vector<int> CodeOf(const CSourceLine& line) {
  const int32_t length = std::clamp(line.GetLength(), 0, CSourceLine::CODE_CAPACITY);
  return std::vector<int>(line.GetCode(), line.GetCode() + length);
}

// Encodes the line alone, as the first line of a program at 0x100.
void ExpectEncodings(const std::vector<CEncoding>& cases) {
  for (const CEncoding& expected : cases) {
    SCOPED_TRACE("line \"" + expected.m_strText + "\"");
    CLabelTable labels;
    const CSourceLine line(expected.m_strText, labels, 0, 0x100, -1);
    EXPECT_EQ(line.GetLength(), static_cast<int32_t>(expected.m_code.size()));
    EXPECT_EQ(CodeOf(line), expected.m_code);
    EXPECT_EQ(line.GetStatus(), expected.m_nStatus);
    EXPECT_EQ(line.GetError(), expected.m_strError);
    if (expected.m_code.empty()) {
      // A refused value writes no code byte.
      EXPECT_EQ(line.GetCode()[0], 0);
      EXPECT_EQ(line.GetCode()[1], 0);
    }
    // A number is no label use.
    EXPECT_EQ(labels.GetUpperBound(), -1);
  }
}

TEST(EmitCode, EveryInstructionWithATypicalOperand) {
  struct CTypical {
    const char* m_strMnemonic;
    AddressingType m_nType;
    CEncoding m_encoding;
  };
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
  for (int i = 0; i < INSTRUCTION_COUNT - 1; ++i) {
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    const bool covered = std::any_of(cases.begin(), cases.end(), [&](const CTypical& c) {
      return row.m_strMnemonic == c.m_strMnemonic && row.m_nType == c.m_nType;
    });
    EXPECT_TRUE(covered) << "no case for row " << i;
  }
  ASSERT_EQ(cases.size(), 50u);

  std::vector<CEncoding> encodings;
  for (const CTypical& c : cases) {
    encodings.push_back(c.m_encoding);
  }
  ExpectEncodings(encodings);
}

TEST(EmitCode, LdaImmediate) {
  ExpectEncodings({
      {"lda #0", {0x10}},
      {"lda #-1", {0x10}},
      {"lda #-300", {0x10}},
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

TEST(EmitCode, AddAndSubImmediate) {
  ExpectEncodings({
      {"add #0", {0x20}},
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
      {"add #-1", {0x1F}},
      {"add #-300", {0xF4}},
      {"add #$FFFFFFFF", {0x1F}},
      {"add #-2147483648", {0x20}},
      {"add #$1F", {0x20, 0x1F}},
      {"add #$0", {0x20, 0x00}},
      {"add #$05", {0x20, 0x05}},
      {"add #$0FF", {0x20, 0xFF}},
      {"add #$0100", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #$0FFFFFFFF", {0x20, 0xFF}},

      {"sub #0", {0x30}},
      {"sub #1", {0x31}},
      {"sub #15", {0x3F}},
      {"sub #16", {0x30, 0x10}},
      {"sub #255", {0x30, 0xFF}},
      {"sub #256", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #4095", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #4096", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #61440", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #-1", {0x2F}},
      {"sub #-300", {0x04}},
      {"sub #$0", {0x30, 0x00}},
      {"sub #$05", {0x30, 0x05}},
      {"sub #$0FF", {0x30, 0xFF}},
      {"sub #$0100", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"sub #$0FFFFFFFF", {0x30, 0xFF}},
  });
}

TEST(EmitCode, LdjImmediate) {
  ExpectEncodings({
      {"ldj #0", {0x40}},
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
      {"ldj #-1", {0x3F}},
      {"ldj #-300", {0x14}},
      {"ldj #-2147483648", {0x40}},
      {"ldj #$0", {0x40, 0x00}},
      {"ldj #$05", {0x45, 0x00}},
      {"ldj #$0FF", {0x4F, 0xF0}},
      {"ldj #$0100", {0x40, 0x01}},
      // Negative long-form values: the digits come from truncating division.
      {"ldj #$0FFFFFFFF", {0x3F, 0x00}},
      {"ldj #$0FFFFFFEF", {0x3F, 0xF0}},
      {"ldj #$080000000", {0x40, 0x00}},
  });
}

TEST(EmitCode, LdpImmediate) {
  ExpectEncodings({
      {"ldp #0", {0x80}},
      {"ldp #1", {0x81}},
      {"ldp #15", {0x8F}},
      {"ldp #-1", {0x7F}},
      {"ldp #-300", {0x54}},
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

TEST(EmitCode, DirectPageValues) {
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
