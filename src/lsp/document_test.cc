// A document through its changes: ranges in UTF-16 units applied in order,
// whole replacements, and the analysis that follows the text.
#include "lsp/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace epromasm;

CTextChange Change(uint32_t line, uint32_t start, uint32_t endLine, uint32_t end,
                   std::string text) {
  return CTextChange{CRange{{line, start}, {endLine, end}}, std::move(text)};
}

TEST(CDocument, AppliesEachChangeToTheTextTheOneBeforeLeft) {
  const struct {
    std::string m_strName;
    std::string m_strText;
    std::vector<CTextChange> m_changes;
    std::string m_strResult;
  } cases[] = {
      {"insert", "a\nb\n", {Change(1, 0, 1, 0, "x")}, "a\nxb\n"},
      {"across lines", "one\ntwo\nthree", {Change(0, 1, 2, 2, "")}, "oree"},
      // é is one unit, the emoji two.
      {"after a surrogate pair",
       "\xc3\xa9\xf0\x9f\x98\x80x\n",
       {Change(0, 3, 0, 3, "!")},
       "\xc3\xa9\xf0\x9f\x98\x80!x\n"},
      {"replace a two-byte character", "a\xc3\xa9z", {Change(0, 1, 0, 2, "e")}, "aez"},
      {"past the line's end, before its CRLF", "ab\r\ncd", {Change(0, 9, 0, 9, "!")}, "ab!\r\ncd"},
      {"past the text's end", "ab", {Change(5, 0, 9, 0, "z")}, "abz"},
      {"end before start", "abcd", {Change(0, 3, 0, 1, "")}, "ad"},
      {"the second change sees the first",
       "abc",
       {Change(0, 1, 0, 1, "\n"), Change(1, 1, 1, 1, "X")},
       "a\nbXc"},
      {"whole text, then a range in it",
       "old",
       {CTextChange{std::nullopt, "new\ntext"}, Change(1, 0, 1, 1, "n")},
       "new\nnext"},
  };
  for (const auto& c : cases) {
    CDocument document(c.m_strText, 1);
    document.ApplyChanges(c.m_changes, 2);
    EXPECT_EQ(document.GetText(), c.m_strResult) << c.m_strName;
    EXPECT_EQ(document.GetVersion(), 2) << c.m_strName;
  }
}

TEST(CDocument, TheAnalysisAndTheLabelsFollowTheText) {
  CDocument document("\tfoo\nL: nop\n", 1);
  EXPECT_EQ(document.GetAnalysis().m_diagnostics.size(), 1u);
  ASSERT_EQ(document.GetLabelSites().GetSites().size(), 1u);
  EXPECT_EQ(document.GetLabelSites().GetSites()[0].m_nLine, 1u);

  // The line that defines L moves down one; the error goes.
  document.ApplyChanges({Change(0, 1, 0, 4, "clr\n")}, 2);
  EXPECT_EQ(document.GetText(), "\tclr\n\nL: nop\n");
  EXPECT_TRUE(document.GetAnalysis().m_diagnostics.empty());
  ASSERT_EQ(document.GetLabelSites().GetSites().size(), 1u);
  EXPECT_EQ(document.GetLabelSites().GetSites()[0].m_nLine, 2u);
  EXPECT_EQ(document.GetLineCount(), 4u);
  EXPECT_EQ(document.GetLine(2), "L: nop");
}

TEST(CDocument, RangesOfBytesAreInUnitsOfTheirLine) {
  const CDocument document("x\n\xf0\x9f\x98\x80 nop\r\n", 1);
  const CRange range = document.MakeRange(1, 5, 8);
  EXPECT_EQ(range.m_start.m_nLine, 1u);
  EXPECT_EQ(range.m_start.m_nCharacter, 3u);
  EXPECT_EQ(range.m_end.m_nCharacter, 6u);
  EXPECT_EQ(document.GetLineEnd(1).m_nCharacter, 6u);  // the CR is no part of the line
  EXPECT_EQ(document.FindPlace(CPosition{1, 2}).m_nColumn, 4u);
}

// The assembler reads line 1 without a byte-order mark; the protocol counts
// the mark as one unit of it.
TEST(CDocument, AByteOrderMarkIsNoPartOfTheFirstLine) {
  const CDocument document("\xEF\xBB\xBF\tfoo\n\tnop\n", 1);
  EXPECT_EQ(document.GetLine(0), "\tfoo");
  EXPECT_EQ(document.GetLine(1), "\tnop");
  const CRange range = document.MakeRange(0, 1, 4);
  EXPECT_EQ(range.m_start.m_nCharacter, 2u);
  EXPECT_EQ(range.m_end.m_nCharacter, 5u);
  EXPECT_EQ(document.GetLineEnd(0).m_nCharacter, 5u);
  EXPECT_EQ(document.MakeRange(1, 1, 4).m_start.m_nCharacter, 1u);
  EXPECT_EQ(document.FindPlace(CPosition{0, 2}).m_nColumn, 1u);
  EXPECT_EQ(document.FindPlace(CPosition{0, 0}).m_nColumn, 0u);  // before the mark: the start
  ASSERT_EQ(document.GetAnalysis().m_diagnostics.size(), 1u);
  EXPECT_EQ(document.GetAnalysis().m_diagnostics[0].m_nColumnStart, 1u);
}

}  // namespace

namespace {

// Positions in a line that is not ASCII alone, asked in any order, are
// counted as from the line's start: é is one unit, the emoji two.
TEST(CDocument, PositionsInALineOfWideCharactersInAnyOrder) {
  const CDocument document("\xc3\xa9 \xf0\x9f\x98\x80 ab\n", 1);
  const struct {
    size_t m_nByte;
    uint32_t m_nUnits;
  } cases[] = {{0, 0}, {2, 1}, {3, 2}, {7, 4}, {8, 5}, {10, 7}, {3, 2}, {0, 0}, {9, 6}, {2, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(document.MakeRange(0, c.m_nByte, c.m_nByte).m_start.m_nCharacter, c.m_nUnits)
        << c.m_nByte;
  }
}

}  // namespace
