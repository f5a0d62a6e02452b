#include "source/source_line.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "source/source_line_array.h"
#include "symbols/label_table.h"

namespace {

using CCode = std::array<uint8_t, CSourceLine::CODE_CAPACITY>;

CCode CodeOf(const CSourceLine& line) {
  CCode code;
  for (int i = 0; i < CSourceLine::CODE_CAPACITY; ++i) {
    code[i] = line.GetCode()[i];
  }
  return code;
}

// Every field a record shows, compared one by one so a failure names the field.
void ExpectSameRecord(const CSourceLine& actual, const CSourceLine& expected) {
  EXPECT_EQ(actual.GetText(), expected.GetText());
  EXPECT_EQ(actual.GetLine(), expected.GetLine());
  EXPECT_EQ(actual.GetLabel(), expected.GetLabel());
  EXPECT_EQ(actual.GetMnemonic(), expected.GetMnemonic());
  EXPECT_EQ(actual.GetArgument(), expected.GetArgument());
  EXPECT_EQ(actual.GetComment(), expected.GetComment());
  EXPECT_EQ(actual.GetError(), expected.GetError());
  EXPECT_EQ(CodeOf(actual), CodeOf(expected));
  EXPECT_EQ(actual.GetLength(), expected.GetLength());
  EXPECT_EQ(actual.GetAddress(), expected.GetAddress());
  EXPECT_EQ(actual.GetOrigin(), expected.GetOrigin());
  EXPECT_EQ(actual.GetStatus(), expected.GetStatus());
  EXPECT_EQ(actual.GetState(), expected.GetState());
}

const char* const TOO_LARGE_FOR_LDJ =
    "***Syntax Error: Immediate Argument too large. It is greater than 0xfff (4096).";

TEST(CSourceLineTest, DefaultRecordIsEmptyAndZero) {
  const CSourceLine line;
  EXPECT_EQ(line.GetText(), "");
  EXPECT_EQ(line.GetLine(), "");
  EXPECT_EQ(line.GetLabel(), "");
  EXPECT_EQ(line.GetMnemonic(), "");
  EXPECT_EQ(line.GetArgument(), "");
  EXPECT_EQ(line.GetComment(), "");
  EXPECT_EQ(line.GetError(), "");
  EXPECT_EQ(CodeOf(line), CCode{});
  EXPECT_EQ(line.GetLength(), 0);
  EXPECT_EQ(line.GetAddress(), 0);
  EXPECT_EQ(line.GetOrigin(), 0);
  EXPECT_EQ(line.GetStatus(), LINE_OK);
  EXPECT_EQ(line.GetState(), PARSE_LABEL);
}

TEST(CSourceLineTest, CopyConstructionAndAssignmentCopyEveryField) {
  CLabelTable labels;
  // Longer than any small-string buffer, so the text lives on the heap.
  auto original = std::make_unique<CSourceLine>(
      "\t  TWENTY_LABEL: add #20 padding-word and a long trailing comment", labels, 4, 0x40, 0x40);
  // Worked out by hand: 20 is too big for the one-byte form of add.
  ASSERT_EQ(original->GetLength(), 2);
  ASSERT_EQ(original->GetCode()[0], 0x20);
  ASSERT_EQ(original->GetCode()[1], 0x14);

  CSourceLine copied(*original);
  CSourceLine assigned("OTHER: lda #$300 ; something else entirely", labels, 9, 0x99, -1);
  assigned = *original;
  ExpectSameRecord(copied, *original);
  ExpectSameRecord(assigned, *original);

  // The copies own their text: the pieces stay right once the source is gone.
  original.reset();
  for (const CSourceLine* line : {&copied, &assigned}) {
    EXPECT_EQ(line->GetText(),
              "\t  TWENTY_LABEL: add #20 padding-word and a long trailing comment");
    EXPECT_EQ(line->GetLine(), "TWENTY_LABEL: add #20 padding-word and a long trailing comment");
    EXPECT_EQ(line->GetLabel(), "TWENTY_LABEL");
    EXPECT_EQ(line->GetMnemonic(), "add");
    EXPECT_EQ(line->GetArgument(), "#20");
    EXPECT_EQ(line->GetComment(), " and a long trailing comment");
    EXPECT_EQ(line->GetOrigin(), 0x40);
    EXPECT_EQ(line->GetAddress(), 0x40);
    EXPECT_EQ(line->GetState(), PARSE_DONE);
    EXPECT_EQ(line->GetStatus(), LINE_OK);
    EXPECT_EQ(CodeOf(*line), (CCode{0x20, 0x14}));
  }
}

TEST(CSourceLineTest, ChangingACopyLeavesTheSourceAlone) {
  CLabelTable labels;
  const CSourceLine original("ldj FAR", labels, 0, 0x10, -1);
  // A use before the definition: value 0 in the long form.
  ASSERT_EQ(CodeOf(original), (CCode{0x40, 0x00}));
  ASSERT_EQ(original.GetLength(), 2);

  CSourceLine copy = original;
  labels.SetLabelAddress("FAR", 0x123);
  EXPECT_EQ(copy.Assemble(labels, -1, -2), 2);
  EXPECT_EQ(CodeOf(copy), (CCode{0x43, 0x21}));
  EXPECT_EQ(CodeOf(original), (CCode{0x40, 0x00}));

  labels.SetLabelAddress("FAR", 0x2000);
  EXPECT_EQ(copy.Assemble(labels, -1, 0x77), 0);
  EXPECT_EQ(copy.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(copy.GetError(), TOO_LARGE_FOR_LDJ);
  EXPECT_EQ(copy.GetAddress(), 0x77);
  EXPECT_EQ(original.GetStatus(), LINE_OK);
  EXPECT_EQ(original.GetError(), "");
  EXPECT_EQ(original.GetLength(), 2);
  EXPECT_EQ(original.GetAddress(), 0x10);
}

TEST(CSourceLineArrayTest, EmptyList) {
  const CSourceLineArray lines;
  EXPECT_EQ(lines.GetSize(), 0);
  EXPECT_EQ(lines.GetUpperBound(), -1);
}

TEST(CSourceLineArrayTest, AddAppendsInOrderAndReturnsTheIndex) {
  constexpr int32_t COUNT = 1000;
  CLabelTable labels;
  CSourceLineArray lines;
  for (int32_t i = 0; i < COUNT; ++i) {
    ASSERT_EQ(lines.Add(CSourceLine("nop ; " + std::to_string(i), labels, i, i, -1)), i);
    ASSERT_EQ(lines.GetSize(), i + 1);
    ASSERT_EQ(lines.GetUpperBound(), i);
  }
  const CSourceLineArray& readOnly = lines;
  for (int32_t i = 0; i < COUNT; ++i) {
    ASSERT_EQ(readOnly.ElementAt(i).GetText(), "nop ; " + std::to_string(i));
    ASSERT_EQ(readOnly.ElementAt(i).GetAddress(), i);
    ASSERT_EQ(readOnly.ElementAt(i).GetCode()[0], 0x5F);
  }
}

TEST(CSourceLineArrayTest, AddStoresACopy) {
  CLabelTable labels;
  CSourceLineArray lines;
  CSourceLine local("ldj FAR", labels, 0, 0, -1);
  lines.Add(local);
  labels.SetLabelAddress("FAR", 0x123);
  local.Assemble(labels, -1, -2);
  EXPECT_EQ(CodeOf(local), (CCode{0x43, 0x21}));
  EXPECT_EQ(CodeOf(lines.ElementAt(0)), (CCode{0x40, 0x00}));
}

// The forward-reference pass's situation: a stored line used a label that a
// later line defines, and is encoded again where it is stored.
class CSourceLineArrayReencodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lines.Add(CSourceLine("  ldj FAR ; far away", m_labels, 0, 0x10, -1));
    m_lines.Add(CSourceLine("FAR: clr", m_labels, 1, 0x123, 0x123));
    ASSERT_EQ(CodeOf(m_lines.ElementAt(0)), (CCode{0x40, 0x00}));
  }
  CLabelTable m_labels;
  CSourceLineArray m_lines;
};

TEST_F(CSourceLineArrayReencodeTest, NewCodeIsSeenByLaterReadersAndNotByEarlierCopies) {
  const CSourceLine before = m_lines.ElementAt(0);
  EXPECT_EQ(m_lines.ElementAt(0).Assemble(m_labels, -1, -2), 2);

  const CSourceLineArray& readOnly = m_lines;
  EXPECT_EQ(CodeOf(readOnly.ElementAt(0)), (CCode{0x43, 0x21}));
  EXPECT_EQ(readOnly.ElementAt(0).GetLength(), 2);
  EXPECT_EQ(readOnly.ElementAt(0).GetAddress(), 0x10);  // -2 keeps the stored address
  EXPECT_EQ(readOnly.ElementAt(0).GetText(), "  ldj FAR ; far away");
  EXPECT_EQ(CodeOf(before), (CCode{0x40, 0x00}));
  EXPECT_EQ(before.GetLength(), 2);
  // The re-encoding recorded nothing new.
  EXPECT_EQ(m_labels.GetUpperBound(), 0);
  EXPECT_EQ(m_labels.ElementAt(0).GetRefUpperBound(), 0);
  EXPECT_EQ(m_lines.GetSize(), 2);
}

TEST_F(CSourceLineArrayReencodeTest, RefusedReencodingKeepsTheOldBytesBeyondTheLength) {
  m_lines.ElementAt(0).Assemble(m_labels, -1, -2);
  const CSourceLine encoded = m_lines.ElementAt(0);

  m_labels.SetLabelAddress("FAR", 0x2000);
  EXPECT_EQ(m_lines.ElementAt(0).Assemble(m_labels, -1, -2), 0);
  const CSourceLine& refused = m_lines.ElementAt(0);
  EXPECT_EQ(refused.GetLength(), 0);
  EXPECT_EQ(refused.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(refused.GetError(), TOO_LARGE_FOR_LDJ);
  // A refusal writes no code byte, and a copy carries all eight regardless of the length.
  EXPECT_EQ(CodeOf(refused), (CCode{0x43, 0x21}));
  CSourceLine copied(refused);
  CSourceLine assigned;
  assigned = refused;
  ExpectSameRecord(copied, refused);
  ExpectSameRecord(assigned, refused);

  // The copy taken before the refusal still has the good encoding.
  EXPECT_EQ(encoded.GetLength(), 2);
  EXPECT_EQ(encoded.GetStatus(), LINE_OK);
  EXPECT_EQ(encoded.GetError(), "");
}

// A record holds at most a line's capacity, as the source is read, so a longer
// text is cut before it is split; the tokens near the cut must still be the
// right characters.
TEST(CSourceLineTest, TextBeyondTheLineCapacityIsCutBeforeSplitting) {
  CLabelTable labels;
  const std::string padding(CSourceLine::TEXT_CAPACITY - 12, ' ');
  const std::string text = padding + "AT: add #$1F" + "; beyond the cut";
  const CSourceLine line(text, labels, 0, 0x10, -1);
  EXPECT_EQ(line.GetText().size(), CSourceLine::TEXT_CAPACITY);
  EXPECT_EQ(line.GetText(), padding + "AT: add #$1F");
  EXPECT_EQ(line.GetLabel(), "AT");
  EXPECT_EQ(line.GetMnemonic(), "add");
  EXPECT_EQ(line.GetArgument(), "#$1F");
  EXPECT_EQ(line.GetComment(), "");
  ASSERT_EQ(line.GetLength(), 2);
  EXPECT_EQ(line.GetCode()[0], 0x20);
  EXPECT_EQ(line.GetCode()[1], 0x1F);
  int32_t address = 0;
  EXPECT_EQ(labels.LookupLabel("AT", address), 0);
  EXPECT_EQ(address, 0x10);
}

}  // namespace
