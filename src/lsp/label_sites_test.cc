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
  const size_t index = analysis.m_labels.FindIndex("loop");
  ASSERT_NE(index, CLabelTable::NO_LABEL);
  EXPECT_EQ(sites.GetSitesOf(index), (std::vector<size_t>{1, 2, 4, 5}));
  // A forward use carries the later definition's address, as does the use
  // after it; a name never defined has none.
  const auto definitionLine = [&](size_t site) {
    const CLabelSite* definition = sites.FindDefinitionSite(sites.GetSites()[site].m_nDefinition);
    return definition == nullptr ? -1 : static_cast<int>(definition->m_nLine);
  };
  EXPECT_EQ(definitionLine(1), 3);
  EXPECT_EQ(definitionLine(5), 3);
  EXPECT_EQ(definitionLine(3), 0);  // start, backward
  EXPECT_EQ(definitionLine(6), -1);
}

// A label defined twice: each use goes to the definition whose address its
// bytes carry, the one in force at its line when it came after one, the
// last one otherwise.
TEST(FindLabelSites, EachUseGoesToTheDefinitionItsBytesCarry) {
  const CAnalysis analysis = Analyse(
      "\tldj L\n"    // 0: forward: the last definition
      "L: nop\n"     // 1: 0002
      "\tjmp L\n"    // 2: backward: line 1's
      "L: nop\n"     // 3: 0004, the warning
      "\tldj L\n");  // 4: line 3's
  const CLabelSites sites = FindLabelSites(analysis);
  const struct {
    uint32_t m_nUseLine;
    uint32_t m_nDefinitionLine;
    int32_t m_nAddress;
  } cases[] = {{0, 3, 4}, {2, 1, 2}, {4, 3, 4}};
  for (const auto& c : cases) {
    const CLabelSite* use = sites.FindSiteAt(c.m_nUseLine, 6);
    ASSERT_NE(use, nullptr) << c.m_nUseLine;
    EXPECT_FALSE(use->m_bDefinition);
    const CLabelSite* definition = sites.FindDefinitionSite(use->m_nDefinition);
    ASSERT_NE(definition, nullptr) << c.m_nUseLine;
    EXPECT_EQ(definition->m_nLine, c.m_nDefinitionLine) << c.m_nUseLine;
    EXPECT_EQ(analysis.m_labels.DefinitionAt(definition->m_nDefinition).m_nAddress, c.m_nAddress);
  }
}

// Past one block of the label table's entries, every site names its own
// label: its index is the entry's, not a distance between entries.
TEST(FindLabelSites, ManyLabelsEachTheirOwn) {
  std::string text;
  constexpr size_t COUNT = 1000;
  for (size_t i = 0; i < COUNT; ++i) {
    text += "L" + std::to_string(i) + ": jmp L" + std::to_string(COUNT - 1 - i) + "\n";
  }
  const CAnalysis analysis = Analyse(text);
  const CLabelSites sites = FindLabelSites(analysis);
  ASSERT_EQ(sites.GetSites().size(), 2 * COUNT);
  for (size_t i = 0; i < COUNT; ++i) {
    const CLabelSite& definition = sites.GetSites()[2 * i];
    const CLabelSite& use = sites.GetSites()[2 * i + 1];
    EXPECT_EQ(analysis.m_labels.ElementAt(definition.m_nLabel).GetName(), "L" + std::to_string(i));
    EXPECT_EQ(analysis.m_labels.ElementAt(use.m_nLabel).GetName(),
              "L" + std::to_string(COUNT - 1 - i));
    EXPECT_EQ(sites.GetSitesOf(definition.m_nLabel).size(), 2u);
  }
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
