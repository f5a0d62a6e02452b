// The line chosen for each byte and byte pair: the preferences worked out by
// hand from the instruction table, and the encoder's reading of every line.
#include "disassembler/decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "encoder/assemble.h"
#include "message_line.h"

namespace {

using namespace epromasm;

std::optional<int32_t> NoLabels(std::string_view) {
  return std::nullopt;
}

std::string Line(const CDecodedInstruction& decoded) {
  std::string text(decoded.Mnemonic());
  if (!decoded.m_strArgument.empty()) {
    text += " " + std::string(decoded.m_strArgument);
  }
  return text;
}

// The encoder gives exactly the decoded bytes for the decoded text, and
// warns exactly when the line says it will.
void ExpectReencodes(const CDecodedInstruction& decoded) {
  SCOPED_TRACE("line \"" + Line(decoded) + "\"");
  const CEncoding code =
      Assemble(decoded.Mnemonic(), decoded.m_strArgument, NoLabels, EncodingPass::PASS_FORWARD);
  EXPECT_EQ(code.m_eStatus, LineStatus::LINE_OK);
  ASSERT_EQ(code.m_nLength, decoded.m_nLength);
  for (size_t j = 0; j < code.m_nLength; ++j) {
    EXPECT_EQ(code.m_byCode[j], decoded.m_byCode[j]);
  }
  EXPECT_EQ(!ListingMessageLine(code.m_message).empty(), decoded.m_bWarned)
      << ListingMessageLine(code.m_message);
}

TEST(DecodeByte, ChoosesWhatAProgrammerWrites) {
  struct CCase {
    uint8_t m_byByte;
    const char* m_strLine;
    bool m_bNotInstruction = false;
  };
  const std::vector<CCase> cases = {
      {0x00, "clr"},        // not lda #0, which gives 10
      {0x03, "lda #$300"},  // the page form
      {0x0F, "lda #$F00"},
      {0x10, "inp $0"},  // inp's opcode is 10; lda #0 gives it only by its rule
      {0x1F, "inp $F"},
      {0x20, "add #0"},   // the opcode itself; inp $10 would warn
      {0x2A, "add #10"},  // small immediates in decimal
      {0x3F, "sub #15"},
      {0x40, "ldj #0"},         // the one-byte ldj
      {0x41, "inp $31", true},  // ldj #1 has two bytes; only the carry gives 41 alone
      {0x4F, "inp $3F", true},
      {0x50, "jppb $0"},
      {0x51, "jmib $0"},  // shares 51 with jeib and is the first row; not jppb $1
      {0x57, "usb"},      // not jppb $7
      {0x58, "jmp $0"},   // not jppb $8
      {0x59, "jmi $0"},   // shares 59 with jei
      {0x5F, "nop"},      // not jmp $7 or jppb $F
      {0x61, "add $1"},   // the smallest operand: not jmp $9, which reaches 61 too
      {0x7E, "sub $E"},
      {0x8F, "ldp #15"},
      {0x9C, "out $C"},
      {0xA0, "lda $0"},
      {0xBF, "cmp $F"},
      {0xC1, "ldi $1"},
      {0xDF, "sta $F"},
      {0xE0, "vdr"},  // not sta $10
      {0xE1, "ldj [i]"},
      {0xE6, "sta [i]"},
      {0xEF, "lsld"},
      {0xF0, "vin"},
      {0xF1, "sta $21", true},  // the second ldj [i] row is never selected
      {0xF6, "sta $26", true},
      {0xF7, "awd [i]"},
      {0xF8, "sta $28", true},
      {0xFF, "sta $2F", true},  // the second lsld row is never selected either
  };
  for (const CCase& expected : cases) {
    SCOPED_TRACE("byte " + UpperHex(expected.m_byByte, 2));
    const CDecodedInstruction decoded = DecodeByte(expected.m_byByte);
    EXPECT_EQ(Line(decoded), expected.m_strLine);
    EXPECT_EQ(decoded.m_nLength, 1u);
    EXPECT_EQ(decoded.m_bNotInstruction, expected.m_bNotInstruction);
    EXPECT_FALSE(decoded.m_bCut);
  }
}

// 41 to 4F begin two-byte ldj forms; F1 to F6 and F8 to FF belong to rows
// that a first-match lookup never selects.
TEST(DecodeByte, OnlyTheseBytesNeedTheCarry) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + UpperHex(static_cast<uint32_t>(byte), 2));
    const bool expected =
        (byte >= 0x41 && byte <= 0x4F) || (byte >= 0xF1 && byte <= 0xFF && byte != 0xF7);
    EXPECT_EQ(DecodeByte(static_cast<uint8_t>(byte)).m_bNotInstruction, expected);
  }
}

// Alone, the first byte of a two-byte form warns too: only at the end of
// memory is it decoded alone.
TEST(DecodeByte, TheCarriedBytesAndThePairStartsAloneWarn) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + UpperHex(static_cast<uint32_t>(byte), 2));
    const CDecodedInstruction decoded = DecodeByte(static_cast<uint8_t>(byte));
    EXPECT_EQ(decoded.m_bWarned,
              decoded.m_bNotInstruction || byte == 0x20 || byte == 0x30 || byte == 0x40);
  }
}

TEST(DecodeByte, EveryByteHasALineTheEncoderReadsBack) {
  for (int byte = 0; byte < 256; ++byte) {
    const CDecodedInstruction decoded = DecodeByte(static_cast<uint8_t>(byte));
    EXPECT_EQ(decoded.m_byCode[0], byte);
    ExpectReencodes(decoded);
  }
}

TEST(DecodeAt, TakesAPairWhenTheTwoBytesMakeOne) {
  struct CCase {
    std::vector<uint8_t> m_byMemory;
    const char* m_strLine;
    size_t m_nLength;
    bool m_bLoadsAddress = false;
    int32_t m_nValue = 0;
  };
  const std::vector<CCase> cases = {
      {{0x20, 0x05}, "add #$005", 2},  // a leading zero keeps the long form
      {{0x20, 0xFF}, "add #$0FF", 2},  // an FF second byte belongs to the instruction
      {{0x30, 0x00}, "sub #$000", 2},
      {{0x30, 0x16}, "sub #$016", 2},
      {{0x40, 0x00}, "ldj #$000", 2, true, 0x000},
      {{0x45, 0x00}, "ldj #$005", 2, true, 0x005},
      {{0x4C, 0xBA}, "ldj #$ABC", 2, true, 0xABC},  // lowest digit, then middle, then top
      {{0x4F, 0xFF}, "ldj #$FFF", 2, true, 0xFFF},
      {{0x21, 0x05}, "add #1", 1},  // 21 starts no pair
      {{0xE1, 0x00}, "ldj [i]", 1},
  };
  for (const CCase& expected : cases) {
    SCOPED_TRACE(std::string("expected \"") + expected.m_strLine + "\"");
    const CDecodedInstruction decoded = DecodeAt(expected.m_byMemory, 0);
    EXPECT_EQ(Line(decoded), expected.m_strLine);
    EXPECT_EQ(decoded.m_nLength, expected.m_nLength);
    EXPECT_EQ(decoded.LoadsAddress(), expected.m_bLoadsAddress);
    if (expected.m_bLoadsAddress) {
      EXPECT_EQ(decoded.m_nValue, expected.m_nValue);
    }
    EXPECT_FALSE(decoded.m_bCut);
    ExpectReencodes(decoded);
  }
}

TEST(DecodeAt, AtTheEndOfMemoryATwoByteFormKeepsItsOneByte) {
  struct CCase {
    uint8_t m_byByte;
    const char* m_strLine;
    bool m_bNotInstruction;
    bool m_bCut;
  };
  const std::vector<CCase> cases = {
      {0x20, "add #0", false, true}, {0x30, "sub #0", false, true},  {0x40, "ldj #0", false, true},
      {0x4C, "inp $3C", true, true}, {0x21, "add #1", false, false}, {0xF1, "sta $21", true, false},
  };
  for (const CCase& expected : cases) {
    SCOPED_TRACE(std::string("expected \"") + expected.m_strLine + "\"");
    const std::vector<uint8_t> memory = {0x5F, 0x5F, expected.m_byByte};
    const CDecodedInstruction decoded = DecodeAt(memory, 2);
    EXPECT_EQ(Line(decoded), expected.m_strLine);
    EXPECT_EQ(decoded.m_nLength, 1u);
    EXPECT_EQ(decoded.m_bNotInstruction, expected.m_bNotInstruction);
    EXPECT_EQ(decoded.m_bCut, expected.m_bCut);
    ExpectReencodes(decoded);
  }
}

// Every pair that starts with a byte of add, sub or ldj is one instruction,
// and the encoder reads each line back into its two bytes.
TEST(DecodeAt, EveryPairOfTheTwoByteFormsReencodes) {
  size_t pairs = 0;
  for (int byte0 = 0; byte0 < 256; ++byte0) {
    const bool startsPair = byte0 == 0x20 || byte0 == 0x30 || (byte0 >= 0x40 && byte0 <= 0x4F);
    for (int byte1 = 0; byte1 < 256; ++byte1) {
      const std::vector<uint8_t> memory = {static_cast<uint8_t>(byte0),
                                           static_cast<uint8_t>(byte1)};
      const CDecodedInstruction decoded = DecodeAt(memory, 0);
      ASSERT_EQ(decoded.m_nLength, startsPair ? 2u : 1u)
          << UpperHex(static_cast<uint32_t>(byte0), 2) << " "
          << UpperHex(static_cast<uint32_t>(byte1), 2);
      if (startsPair) {
        ++pairs;
        ASSERT_FALSE(decoded.m_bNotInstruction);
        ExpectReencodes(decoded);
      }
    }
  }
  EXPECT_EQ(pairs, 18u * 256u);
}

}  // namespace
