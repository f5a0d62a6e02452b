/*
 * Checks the line record alone first, then the list that joins records to their side tables. The
 * list tests add blank records, store messages or code by index, and read back through the public
 * getters, looking at neighbouring lines as well, since long code shares one vector. Several cases
 * write to a line twice, because replacing is where record and table could come to disagree.
 */
#include "source/source_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/source_line_array.h"

namespace {

using namespace epromasm;
using enum LineStatus;
using enum MessageField;

// Copies the bytes out, so that a result compares by value and outlives later changes to the list.
// Both GetCode calls see the same storage, as nothing is written between them.
std::vector<uint8_t> CodeOf(const CSourceLineArray& lines, size_t i) {
  return std::vector<uint8_t>(lines.GetCode(i).begin(), lines.GetCode(i).end());
}

TEST(CSourceLineTest, DefaultRecordIsEmptyAndZero) {
  const CSourceLine line;
  EXPECT_EQ(line.GetTextRange().m_nOffset, 0u);
  EXPECT_EQ(line.GetTextRange().m_nLength, 0u);
  EXPECT_EQ(line.GetLength(), 0u);
  EXPECT_EQ(line.GetAddress(), 0);
  EXPECT_EQ(line.GetSourceLine(), 0);
  EXPECT_EQ(line.GetStatus(), LINE_OK);
  EXPECT_FALSE(line.HasMessage());
}

TEST(CSourceLineTest, KeepsItsPlaceTextRangeAndStatus) {
  // Every field a value of its own, so that a swapped one shows; a text far
  // into a large source, of a length no byte could hold.
  CSourceLine line(CTextRange{4000000000u, 70000u}, -5, 123456);
  line.SetStatus(LINE_RANGE_ERROR);
  EXPECT_EQ(line.GetTextRange().m_nOffset, 4000000000u);
  EXPECT_EQ(line.GetTextRange().m_nLength, 70000u);
  EXPECT_EQ(line.GetAddress(), -5);
  EXPECT_EQ(line.GetSourceLine(), 123456);
  EXPECT_EQ(line.GetStatus(), LINE_RANGE_ERROR);
}

TEST(CSourceLineArrayTest, EmptyList) {
  const CSourceLineArray lines;
  EXPECT_EQ(lines.GetSize(), 0u);
  EXPECT_EQ(lines.begin(), lines.end());
}

TEST(CSourceLineArrayTest, AddAppendsInOrderAndReturnsTheIndex) {
  CSourceLineArray lines;
  // Offset, address and line number grow at different rates: record 3 has 30, 6 and 4, so a
  // mixed-up field or order shows.
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lines.Add(CTextRange{static_cast<uint32_t>(10 * i), 3}, i * 2, i + 1),
              static_cast<size_t>(i));
  }
  ASSERT_EQ(lines.GetSize(), 5u);
  int32_t i = 0;
  for (const CSourceLine& line : lines) {
    EXPECT_EQ(line.GetAddress(), i * 2);
    EXPECT_EQ(line.GetSourceLine(), i + 1);
    EXPECT_EQ(line.GetTextRange().m_nOffset, static_cast<uint32_t>(10 * i));
    ++i;
  }
}

TEST(CSourceLineArrayTest, MessagesAreKeptByLineAndALaterOneReplacesTheEarlier) {
  CSourceLineArray lines;
  for (int i = 0; i < 3; ++i) {
    lines.Add(CTextRange{}, 0, 0);
  }
  // The record's flag is still unset, so the answer is null without a search of the message table.
  EXPECT_EQ(lines.GetMessage(1), nullptr);

  const CMessage warning{MessageCategory::CATEGORY_LINE_WARNING, MessageTopic::TOPIC_OTHER,
                         "a warning"};
  // A warning leaves the status at LINE_OK, so only HasMessage, not the status, tells that a
  // message is there.
  lines.SetMessage(1, warning, LINE_OK, CTextSpan{0, 3});
  ASSERT_NE(lines.GetMessage(1), nullptr);
  EXPECT_EQ(lines.GetMessage(1)->m_message, warning);
  EXPECT_EQ(lines.GetMessage(1)->m_span.m_nLength, 3u);
  EXPECT_TRUE(lines.ElementAt(1).HasMessage());
  EXPECT_EQ(lines.ElementAt(1).GetStatus(), LINE_OK);

  const CMessage error{MessageCategory::CATEGORY_ARGUMENT_ERROR, MessageTopic::TOPIC_OTHER,
                       "an error"};
  // The second call overwrites the same table entry: text, span and status all change, and nothing
  // of the span {0, 3} remains.
  lines.SetMessage(1, error, LINE_ERROR, CTextSpan{5, 2});
  EXPECT_EQ(lines.GetMessage(1)->m_message, error);
  EXPECT_EQ(lines.GetMessage(1)->m_span.m_nStart, 5u);
  EXPECT_EQ(lines.ElementAt(1).GetStatus(), LINE_ERROR);

  // The neighbours are untouched.
  EXPECT_EQ(lines.GetMessage(0), nullptr);
  EXPECT_EQ(lines.GetMessage(2), nullptr);
  EXPECT_EQ(lines.ElementAt(2).GetStatus(), LINE_OK);
}

TEST(CSourceLineArrayTest, CodeOfAnyLengthInlineOrInTheSideTable) {
  CSourceLineArray lines;
  for (int i = 0; i < 4; ++i) {
    lines.Add(CTextRange{}, 0, 0);
  }
  const std::vector<uint8_t> two = {0x20, 0x1F};
  const std::vector<uint8_t> five = {1, 2, 3, 4, 5};
  const std::vector<uint8_t> three = {9, 8, 7};
  lines.SetCode(0, two);
  lines.SetCode(1, five);
  lines.SetCode(2, three);
  EXPECT_EQ(CodeOf(lines, 0), two);
  EXPECT_EQ(CodeOf(lines, 1), five);
  EXPECT_EQ(CodeOf(lines, 2), three);
  EXPECT_EQ(CodeOf(lines, 3), std::vector<uint8_t>{});
  EXPECT_EQ(lines.ElementAt(1).GetLength(), 5u);

  // Encoded again: the same length in place, without touching the next
  // line's bytes; a refusal leaves no code; a shorter one fits inline.
  const std::vector<uint8_t> again = {6, 6, 6, 6, 6};
  // Five bytes replace five, so the old start is used again and the vector does not grow.
  lines.SetCode(1, again);
  EXPECT_EQ(CodeOf(lines, 1), again);
  EXPECT_EQ(CodeOf(lines, 2), three);
  // Length 0 sends GetCode to the inline path; the three bytes still in the side table are no
  // longer read.
  lines.SetCode(2, std::vector<uint8_t>{});
  EXPECT_EQ(CodeOf(lines, 2), std::vector<uint8_t>{});
  lines.SetCode(1, std::vector<uint8_t>{0x40});
  EXPECT_EQ(CodeOf(lines, 1), std::vector<uint8_t>{0x40});
  EXPECT_EQ(CodeOf(lines, 0), two);
}

// One byte replaced in place, inline or in the side table, the others and
// the neighbours kept: what a .BYTE item encoded again changes.
TEST(CSourceLineArrayTest, OneByteOfTheCodeIsReplacedInPlace) {
  CSourceLineArray lines;
  for (int i = 0; i < 3; ++i) {
    lines.Add(CTextRange{}, 0, 0);
  }
  lines.SetCode(0, std::vector<uint8_t>{1, 2});
  lines.SetCode(1, std::vector<uint8_t>{3, 4, 5, 6, 7});
  lines.SetCode(2, std::vector<uint8_t>{8, 9, 10});
  lines.SetCodeByte(0, 1, 0xA0);
  // Offsets 0 and 1 of a long line are written twice, to the record and to the side table, while
  // offset 4 exists in the table only.
  lines.SetCodeByte(1, 0, 0xB0);
  lines.SetCodeByte(1, 1, 0xB1);
  lines.SetCodeByte(1, 4, 0xB4);
  // The last byte of the last long line: its start of 5 plus offset 2 gives index 7, the end of
  // the shared vector.
  lines.SetCodeByte(2, 2, 0xC2);
  EXPECT_EQ(CodeOf(lines, 0), (std::vector<uint8_t>{1, 0xA0}));
  EXPECT_EQ(CodeOf(lines, 1), (std::vector<uint8_t>{0xB0, 0xB1, 5, 6, 0xB4}));
  EXPECT_EQ(CodeOf(lines, 2), (std::vector<uint8_t>{8, 9, 0xC2}));
  // The record's own copy of the first bytes follows too.
  EXPECT_EQ(lines.ElementAt(1).GetInlineCode()[0], 0xB0);
  EXPECT_EQ(lines.ElementAt(1).GetInlineCode()[1], 0xB1);
}

}  // namespace
