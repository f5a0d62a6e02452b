#include "source/source_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/source_line_array.h"

namespace {

using namespace epromasm;
using enum LineStatus;

std::vector<uint8_t> CodeOf(const CSourceLine& line) {
  return std::vector<uint8_t>(line.GetCode().begin(), line.GetCode().end());
}

// Every field a record shows, compared one by one so a failure names the field.
void ExpectSameRecord(const CSourceLine& actual, const CSourceLine& expected) {
  EXPECT_EQ(actual.GetText(), expected.GetText());
  EXPECT_EQ(actual.HasLabel(), expected.HasLabel());
  EXPECT_EQ(actual.GetLabel(), expected.GetLabel());
  EXPECT_EQ(actual.GetMnemonic(), expected.GetMnemonic());
  EXPECT_EQ(actual.GetArgument(), expected.GetArgument());
  EXPECT_EQ(actual.GetError(), expected.GetError());
  EXPECT_EQ(CodeOf(actual), CodeOf(expected));
  EXPECT_EQ(actual.GetAddress(), expected.GetAddress());
  EXPECT_EQ(actual.GetSourceLine(), expected.GetSourceLine());
  EXPECT_EQ(actual.GetStatus(), expected.GetStatus());
}

TEST(CSourceLineTest, DefaultRecordIsEmptyAndZero) {
  const CSourceLine line;
  EXPECT_EQ(line.GetText(), "");
  EXPECT_FALSE(line.HasLabel());
  EXPECT_EQ(line.GetMnemonic(), "");
  EXPECT_EQ(line.GetArgument(), "");
  EXPECT_EQ(line.GetError(), "");
  EXPECT_EQ(line.GetLength(), 0u);
  EXPECT_EQ(line.GetAddress(), 0);
  EXPECT_EQ(line.GetSourceLine(), 0);
  EXPECT_EQ(line.GetStatus(), LINE_OK);
}

TEST(CSourceLineTest, KeepsTheTextAndItsFieldsAndTheTokenizerMessage) {
  const CSourceLine line("\t  LOOP: add #20 word ; comment");
  EXPECT_EQ(line.GetText(), "\t  LOOP: add #20 word ; comment");
  EXPECT_TRUE(line.HasLabel());
  EXPECT_EQ(line.GetLabel(), "LOOP");
  EXPECT_EQ(line.GetMnemonic(), "add");
  EXPECT_EQ(line.GetArgument(), "#20");
  EXPECT_EQ(line.GetStatus(), LINE_OK);
  EXPECT_EQ(line.GetLength(), 0u);  // splitting encodes nothing

  const CSourceLine misplaced("bad: clr: 5");
  EXPECT_EQ(misplaced.GetLabel(), "bad");
  EXPECT_EQ(misplaced.GetMnemonic(), "");
  EXPECT_EQ(misplaced.GetArgument(), "5");
  EXPECT_EQ(misplaced.GetStatus(), LINE_ERROR);
  EXPECT_EQ(misplaced.GetError(),
            "CSourceLine::CSourceLine: **SyntaxError: Expected Mnemonic: clr: contains a "
            "trailing colon.");
}

TEST(CSourceLineTest, CopiesOwnTheirTextAndEveryField) {
  auto original = std::make_unique<CSourceLine>(
      "\t  TWENTY_LABEL: add #20 padding-word and a long trailing comment");
  original->SetCode({0x20, 0x14}, 2);
  original->SetError("a warning", LINE_OK);
  original->Place(0x40, 17);

  CSourceLine copied(*original);
  CSourceLine assigned("OTHER: lda #$300 ; something else entirely");
  assigned = *original;
  ExpectSameRecord(copied, *original);
  ExpectSameRecord(assigned, *original);

  // The pieces stay right once the source is gone.
  original.reset();
  for (const CSourceLine* line : {&copied, &assigned}) {
    EXPECT_EQ(line->GetText(),
              "\t  TWENTY_LABEL: add #20 padding-word and a long trailing comment");
    EXPECT_EQ(line->GetLabel(), "TWENTY_LABEL");
    EXPECT_EQ(line->GetMnemonic(), "add");
    EXPECT_EQ(line->GetArgument(), "#20");
    EXPECT_EQ(line->GetAddress(), 0x40);
    EXPECT_EQ(line->GetSourceLine(), 17);
    EXPECT_EQ(line->GetError(), "a warning");
    EXPECT_EQ(CodeOf(*line), (std::vector<uint8_t>{0x20, 0x14}));
  }
}

TEST(CSourceLineTest, ChangingACopyLeavesTheSourceAlone) {
  CSourceLine original("ldj FAR");
  original.SetCode({0x40, 0x00}, 2);
  CSourceLine copy = original;
  copy.SetCode({0x43, 0x21}, 2);
  copy.SetError("refused", LINE_RANGE_ERROR);
  copy.SetCode({}, 0);
  EXPECT_EQ(CodeOf(original), (std::vector<uint8_t>{0x40, 0x00}));
  EXPECT_EQ(original.GetStatus(), LINE_OK);
  EXPECT_EQ(original.GetError(), "");
  EXPECT_EQ(copy.GetLength(), 0u);
  EXPECT_EQ(copy.GetStatus(), LINE_RANGE_ERROR);
}

// A record holds at most a line's capacity, as the source is read, so a longer
// text is cut before it is split; the tokens near the cut must still be the
// right characters.
TEST(CSourceLineTest, TextBeyondTheLineCapacityIsCutBeforeSplitting) {
  const std::string padding(LINE_CAPACITY - 12, ' ');
  const std::string text = padding + "AT: add #$1F" + "; beyond the cut";
  const CSourceLine line(text);
  EXPECT_EQ(line.GetText().size(), LINE_CAPACITY);
  EXPECT_EQ(line.GetText(), padding + "AT: add #$1F");
  EXPECT_EQ(line.GetLabel(), "AT");
  EXPECT_EQ(line.GetMnemonic(), "add");
  EXPECT_EQ(line.GetArgument(), "#$1F");
}

TEST(CSourceLineArrayTest, EmptyList) {
  const CSourceLineArray lines;
  EXPECT_EQ(lines.GetSize(), 0u);
  EXPECT_EQ(lines.begin(), lines.end());
}

TEST(CSourceLineArrayTest, AddAppendsInOrderAndReturnsTheIndex) {
  constexpr size_t COUNT = 10000;  // more than one block of the list
  CSourceLineArray lines;
  for (size_t i = 0; i < COUNT; ++i) {
    CSourceLine line("nop ; " + std::to_string(i));
    line.Place(static_cast<int32_t>(i), static_cast<int32_t>(i + 1));
    ASSERT_EQ(lines.Add(line), i);
    ASSERT_EQ(lines.GetSize(), i + 1);
  }
  const CSourceLine* first = &lines.ElementAt(0);
  const CSourceLineArray& readOnly = lines;
  for (size_t i = 0; i < COUNT; ++i) {
    ASSERT_EQ(readOnly.ElementAt(i).GetText(), "nop ; " + std::to_string(i));
    ASSERT_EQ(readOnly.ElementAt(i).GetAddress(), static_cast<int32_t>(i));
  }
  // Growing never moved a record.
  EXPECT_EQ(&lines.ElementAt(0), first);
}

TEST(CSourceLineArrayTest, AddStoresACopyAndElementAtChangesTheStoredOne) {
  CSourceLineArray lines;
  CSourceLine local("ldj FAR");
  local.SetCode({0x40, 0x00}, 2);
  lines.Add(local);
  local.SetCode({0x43, 0x21}, 2);
  EXPECT_EQ(CodeOf(lines.ElementAt(0)), (std::vector<uint8_t>{0x40, 0x00}));

  const CSourceLine before = lines.ElementAt(0);
  lines.ElementAt(0).SetCode({0x43, 0x21}, 2);
  EXPECT_EQ(CodeOf(lines.ElementAt(0)), (std::vector<uint8_t>{0x43, 0x21}));
  EXPECT_EQ(CodeOf(before), (std::vector<uint8_t>{0x40, 0x00}));
}

}  // namespace
