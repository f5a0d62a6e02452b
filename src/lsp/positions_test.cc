// Byte offsets to protocol positions and back: UTF-16 units over UTF-8 text
// that may hold bytes that are no UTF-8, and the lines as the assembler
// splits them.
#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

TEST(MeasureUtf8Sequence, WellFormedSequencesAndEveryWayToBreakOne) {
  const struct {
    std::string m_strBytes;
    size_t m_nLength;
  } cases[] = {
      {"a", 1},
      {"\x7f", 1},
      {"\xc3\xa9", 2},          // é
      {"\xe2\x82\xac", 3},      // €
      {"\xf0\x9f\x98\x80", 4},  // U+1F600
      {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF, the last
      {"\x80", 0},              // a continuation byte alone
      {"\xc0\xaf", 0},          // overlong '/'
      {"\xc1\xbf", 0},          // overlong
      {"\xe0\x80\xaf", 0},      // overlong in three bytes
      {"\xed\xa0\x80", 0},      // a surrogate, U+D800
      {"\xf0\x80\x80\xaf", 0},  // overlong in four bytes
      {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xf5\x80\x80\x80", 0},  // no such lead byte
      {"\xff", 0},
      {"\xc3", 0},      // cut at the end of the text
      {"\xe2\x82", 0},  // cut
      {"\xe2\x82"
       "a",
       0},  // a second byte, then no continuation
      {"\xf0\x9f\x98"
       "a",
       0},  // the fourth byte missing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MeasureUtf8Sequence(c.m_strBytes, 0), c.m_nLength)
        << testing::PrintToString(c.m_strBytes);
  }
  EXPECT_EQ(MeasureUtf8Sequence("a", 1), 0u);  // past the end
}

// Each case: a line, byte columns and the UTF-16 columns they give.
TEST(CountUtf16Units, CountsUnitsOfWholeCharactersBeforeTheColumn) {
  const std::string line =
      "a\xc3\xa9"
      "b\xf0\x9f\x98\x80"
      "c\xff"
      "d\xe2\x82"
      "e";
  //                        0 1   3 4               8 9   10 11     13  (bytes)
  //                        0 1   2 3               5 6   7  8      9,10 (units)
  const struct {
    size_t m_nByte;
    uint32_t m_nUnits;
  } cases[] = {
      {0, 0},
      {1, 1},
      {3, 2},
      {4, 3},
      {8, 5},
      {9, 6},
      {10, 7},
      {11, 8},
      // The two bytes of a cut sequence are a U+FFFD each.
      {12, 9},
      {13, 10},
      {14, 11},
      // Inside a character: the character counts whole.
      {2, 2},
      {5, 5},
      {7, 5},
      // Past the end: the end.
      {99, 11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountUtf16Units(line, c.m_nByte), c.m_nUnits) << "byte " << c.m_nByte;
  }
}

TEST(FindByteColumn, FindsTheByteOfAUnitAndStopsAtTheLineEnd) {
  const std::string line =
      "a\xc3\xa9"
      "b\xf0\x9f\x98\x80"
      "c\xff"
      "d";
  const struct {
    uint32_t m_nUnits;
    size_t m_nByte;
  } cases[] = {
      {0, 0},
      {1, 1},
      {2, 3},
      {3, 4},
      {5, 8},
      {6, 9},
      {7, 10},
      {8, 11},
      {4, 4},   // between the two units of a surrogate pair: the
                // character's start
      {9, 11},  // past the end: the end
      {500, 11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindByteColumn(line, c.m_nUnits), c.m_nByte) << "unit " << c.m_nUnits;
  }
}

TEST(CLineIndex, SplitsAtNewlinesAndDropsTheCarriageReturnBeforeOne) {
  const std::string text = "one\r\ntwo\n\nfour\r\r\nfive\r";
  const CLineIndex index(text);
  ASSERT_EQ(index.GetLineCount(), 5u);
  EXPECT_EQ(index.GetLine(text, 0), "one");
  EXPECT_EQ(index.GetLine(text, 1), "two");
  EXPECT_EQ(index.GetLine(text, 2), "");
  EXPECT_EQ(index.GetLine(text, 3), "four\r");  // only the one right before the newline
  EXPECT_EQ(index.GetLine(text, 4), "five");    // and one at the very end
  EXPECT_EQ(index.GetLine(text, 5), "");

  const std::string ended = "a\nb\n";
  EXPECT_EQ(CLineIndex(ended).GetLineCount(), 3u);  // the protocol's empty last line
  EXPECT_EQ(CLineIndex("").GetLineCount(), 1u);
  EXPECT_EQ(CLineIndex().GetLineCount(), 1u);
}

TEST(CLineIndex, OffsetOfAPositionIsClampedToItsLineAndTheText) {
  const std::string text = "ab\r\n\xc3\xa9x\nlast";
  const CLineIndex index(text);
  const struct {
    CPosition m_position;
    size_t m_nOffset;
  } cases[] = {
      {{0, 0}, 0},
      {{0, 2}, 2},
      {{0, 3}, 2},  // past the line's end: before its "\r\n"
      {{1, 0}, 4},
      {{1, 1}, 6},
      {{1, 2}, 7},
      {{1, 9}, 7},
      {{2, 4}, 12},
      {{3, 0}, 12},  // past the last line: the text's end
      {{UINT32_MAX, UINT32_MAX}, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index.OffsetOf(text, c.m_position), c.m_nOffset)
        << c.m_position.m_nLine << ":" << c.m_position.m_nCharacter;
  }
}

}  // namespace
