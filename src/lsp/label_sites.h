// Where each label stands in the text, from the analysis's records: its
// definitions and its uses, each with the line and the name's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assembly/analysis.h"

namespace epromasm {

struct CLabelSite {
  size_t m_nLabel = 0;       // index in the label table
  size_t m_nStoredLine = 0;  // index in the line list
  uint32_t m_nVisit = 0;     // the file's visit that holds the line (CAnalysis::m_visits)
  uint32_t m_nLine = 0;      // the assembler's line in that file, from 0
  uint32_t m_nStart = 0;     // the name's bytes in its line: [start, end)
  uint32_t m_nEnd = 0;
  bool m_bDefinition = false;
  // For a definition, its own index in the label table's definitions; for a
  // use, the definition whose value the use's bytes carry: the one in force
  // at the line for a backward use, the last one for a forward use.
  // NO_DEFINITION for a use of a name that no line defines.
  size_t m_nDefinition = NO_DEFINITION;
  size_t m_nRef = NO_REF;  // a use's record: its index in the label table's uses
  // A use in the value of a .ORG or .SIZE, whose line is no stored line:
  // m_nStoredLine is then the index the next stored line has.
  bool m_bInDirective = false;
  size_t m_nLineOffset = 0;  // where its line starts in the text, in bytes
  static constexpr size_t NO_REF = SIZE_MAX;

  static constexpr size_t NO_DEFINITION = SIZE_MAX;
};

class CLabelSites {
 public:
  CLabelSites() = default;
  // `sites` in the order the lines are assembled, a line's by column.
  CLabelSites(std::vector<CLabelSite> sites, size_t labelCount);

  const std::vector<CLabelSite>& GetSites() const { return m_sites; }
  // The site whose name holds the column of a line of the visit; the
  // column right after a name still counts as on it.
  const CLabelSite* FindSiteAt(uint32_t line, size_t byteColumn, uint32_t visit = 0) const;
  // One label's sites, as indices into GetSites(), in assembly order.
  const std::vector<size_t>& GetSitesOf(size_t label) const { return m_byLabel[label]; }
  // The site of a definition, by its index in the label table's.
  const CLabelSite* FindDefinitionSite(size_t definition) const;
  // The sites of one stored line: [first, last) of GetSites(); a directive's
  // are no stored line's.
  std::pair<size_t, size_t> FindLineSites(size_t storedLine) const;
  // The sites in the value of the .ORG or .SIZE on that line (from 0) of
  // the visit: [first, last) of GetSites().
  std::pair<size_t, size_t> FindDirectiveSites(uint32_t line, uint32_t visit = 0) const;

 private:
  // The sites of a visit's line: [first, last) of m_byPlace, or of m_sites
  // when every site is the source's.
  std::pair<size_t, size_t> FindLine(uint32_t visit, uint32_t line) const;
  const CLabelSite& ByPlace(size_t i) const {
    return m_byPlace.empty() ? m_sites[i] : m_sites[m_byPlace[i]];
  }

  std::vector<CLabelSite> m_sites;
  // With more than one file: the sites by visit, then line, then column.
  std::vector<size_t> m_byPlace;
  std::vector<std::vector<size_t>> m_byLabel;
  std::vector<size_t> m_definitionSites;  // by definition index
};

CLabelSites FindLabelSites(const CAnalysis& analysis);

}  // namespace epromasm
