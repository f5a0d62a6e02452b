// Where labels stand: definitions from the lines' label fields, uses from the
// label table's records, each with the columns of its name.
#include "lsp/label_sites.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

using namespace epromasm;

struct CExpectedSite {
  std::string m_strLabel;
  uint32_t m_nLine;
  uint32_t m_nStart;
  uint32_t m_nEnd;
  bool m_bDefinition;
};

// The sites, in order, are the expected ones.
void ExpectSites(const CAnalysis& analysis, const CLabelSites& sites,
                 std::span<const CExpectedSite> expected) {
  ASSERT_EQ(sites.GetSites().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CLabelSite& site = sites.GetSites()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(analysis.m_labels.ElementAt(site.m_nLabel).GetName(), expected[i].m_strLabel);
    EXPECT_EQ(site.m_nLine, expected[i].m_nLine);
    EXPECT_EQ(site.m_nStart, expected[i].m_nStart);
    EXPECT_EQ(site.m_nEnd, expected[i].m_nEnd);
    EXPECT_EQ(site.m_bDefinition, expected[i].m_bDefinition);
  }
}

TEST(FindLabelSites, DefinitionsAndUsesInTextOrder) {
  const CAnalysis analysis = Analyse(
      "start:  ldj loop\n"         // 0: used before its definition
      "\t.ORG $10 ; top:\n"        // 1: a directive line defines nothing
      "loop:   add #start\n"       // 2: after '#'
      "  loop: jmp loop ; loop\n"  // 3: defined again, used on its own line
      "\tldj #far ; far: x\n"      // 4: never defined; a colon in the comment defines nothing
      "\tnop: x:\n"                // 5: a misplaced label records no use
      "\tout start\n");            // 6: DirectPage
  const CExpectedSite expected[] = {
      {"start", 0, 0, 5, true},    {"loop", 0, 12, 16, false}, {"loop", 2, 0, 4, true},
      {"start", 2, 13, 18, false}, {"loop", 3, 2, 6, true},    {"loop", 3, 12, 16, false},
      {"far", 4, 6, 9, false},     {"nop", 5, 1, 4, true},     {"start", 6, 5, 10, false},
  };
  const CLabelSites sites = FindLabelSites(analysis);
  ExpectSites(analysis, sites, expected);
  const CLabel* loop = analysis.m_labels.FindLabel("loop");
  ASSERT_NE(loop, nullptr);
  const size_t index = GetLabelIndex(analysis.m_labels, *loop);
  EXPECT_EQ(sites.GetSitesOf(index), (std::vector<size_t>{1, 2, 4, 5}));
  // The later definition gives the address.
  ASSERT_NE(sites.FindDefinitionOf(index), nullptr);
  EXPECT_EQ(sites.FindDefinitionOf(index)->m_nLine, 3u);
  EXPECT_EQ(
      sites.FindDefinitionOf(GetLabelIndex(analysis.m_labels, *analysis.m_labels.FindLabel("far"))),
      nullptr);
}

// Each name item of a .BYTE line is a use, up to the item that failed.
TEST(FindLabelSites, TheNameItemsOfByteLines) {
  const CAnalysis analysis = Analyse(
      "N: .EQU 4\n"               // 0
      "T: .BYTE 1,N,far,N,$FF\n"  // 1: N twice, far before its definition
      "\t.BYTE N,$300,far\n"      // 2: $300 takes no byte: far is not read
      "far: nop\n");              // 3
  const CExpectedSite expected[] = {
      {"N", 0, 0, 1, true},      {"T", 1, 0, 1, true},    {"N", 1, 11, 12, false},
      {"far", 1, 13, 16, false}, {"N", 1, 17, 18, false}, {"N", 2, 7, 8, false},
      {"far", 3, 0, 3, true},
  };
  const CLabelSites sites = FindLabelSites(analysis);
  ExpectSites(analysis, sites, expected);
}

TEST(CLabelSites, SiteAtTakesTheColumnsOfTheNameAndTheOneAfterIt) {
  const CAnalysis analysis = Analyse("ab: jmp ab\n");
  const CLabelSites sites = FindLabelSites(analysis);
  const struct {
    size_t m_nColumn;
    int m_nSite;  // index in GetSites(), -1 for none
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {4, -1}, {7, -1}, {8, 1}, {10, 1}, {11, -1}};
  for (const auto& c : cases) {
    const CLabelSite* site = sites.FindSiteAt(0, c.m_nColumn);
    const CLabelSite* wanted =
        c.m_nSite < 0 ? nullptr : &sites.GetSites()[static_cast<size_t>(c.m_nSite)];
    EXPECT_EQ(site, wanted) << "column " << c.m_nColumn;
  }
  EXPECT_EQ(sites.FindSiteAt(1, 0), nullptr);
}

}  // namespace
