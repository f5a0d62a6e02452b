// One program's analysis as the open documents share it: the document it
// was made for and every open document it includes read their records from
// it, and a feature that reaches into another of its files (a definition
// there, a rename across them) finds that file's name and lines here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/analysis.h"
#include "lsp/label_sites.h"
#include "lsp/text_positions.h"

namespace epromasm {

class CProgramAnalysis {
 public:
  // `source` as it was analysed, its text and reader aside: a rename
  // analyses the renamed files again from the same places.
  CProgramAnalysis(CAnalysis analysis, const CProgramSource& source);

  const CAnalysis& GetAnalysis() const { return m_analysis; }
  // Every label's definitions and uses in all the files, found on first need.
  const CLabelSites& GetLabelSites() const;
  // The source's lines alone: every record is the document's own.
  bool IsSingleFile() const { return m_analysis.m_visits.size() <= 1; }

  uint32_t FileOfVisit(uint32_t visit) const { return m_analysis.m_visits[visit].m_nFile; }
  // The first time a file's lines were assembled; nothing for a file only
  // an .INCBIN read.
  std::optional<uint32_t> FirstVisitOf(uint32_t file) const;
  // The stored lines of a visit, in order (their lines are in the file's
  // order).
  const std::vector<uint32_t>& GetLinesOfVisit(uint32_t visit) const;
  // The file an identity names, when the program read it.
  std::optional<uint32_t> FindFile(std::string_view identity) const;

  // A file's bytes as they were analysed.
  std::string_view GetFileText(uint32_t file) const;
  // The URI a client knows a file by: an open document's own, else the file:
  // URI of the path it was first read by.
  const std::string& GetUri(uint32_t file) const { return m_strUris[file]; }
  // A range of a line of one of the files, in the client's units.
  CRange MakeRange(uint32_t file, uint32_t line, size_t byteStart, size_t byteEnd) const;

  const CProgramSource& GetSource() const { return m_source; }

 private:
  CAnalysis m_analysis;
  CProgramSource m_source;  // its text and reader left out
  std::vector<std::string> m_strUris;
  mutable std::unique_ptr<const CLabelSites> m_pLabelSites;
  mutable std::vector<std::vector<uint32_t>> m_linesOfVisits;              // empty until asked
  mutable std::vector<std::unique_ptr<const CTextPositions>> m_positions;  // by file, on need
};

}  // namespace epromasm
