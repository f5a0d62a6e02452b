// Where each label stands in the text, from the analysis: its definitions
// (the label field of a stored line) and its uses (the name in the argument
// of each line the label table recorded a use of it for).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assembly/analysis.h"

namespace epromasm {

struct CLabelSite {
  size_t m_nLabel = 0;       // index in the label table
  size_t m_nStoredLine = 0;  // index in the line list
  uint32_t m_nLine = 0;      // document line, from 0
  uint32_t m_nStart = 0;     // the name's bytes in its line: [start, end)
  uint32_t m_nEnd = 0;
  bool m_bDefinition = false;
};

class CLabelSites {
 public:
  CLabelSites() = default;
  // `sites` in text order: by line, then column.
  CLabelSites(std::vector<CLabelSite> sites, size_t labelCount);

  const std::vector<CLabelSite>& GetSites() const { return m_sites; }
  // The site whose name holds the column; the column right after a name
  // still counts as on it.
  const CLabelSite* FindSiteAt(uint32_t line, size_t byteColumn) const;
  // One label's sites, as indices into GetSites(), in text order.
  const std::vector<size_t>& GetSitesOf(size_t label) const { return m_byLabel[label]; }
  // The definition whose address the label has: the last one.
  const CLabelSite* FindDefinitionOf(size_t label) const;

 private:
  std::vector<CLabelSite> m_sites;
  std::vector<std::vector<size_t>> m_byLabel;
};

CLabelSites FindLabelSites(const CAnalysis& analysis);

// The label a table entry is, as its index.
size_t GetLabelIndex(const CLabelTable& labels, const CLabel& label);

}  // namespace epromasm
