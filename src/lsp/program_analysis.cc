/*
 * Holds one finished analysis and answers questions about its files by number. The constructor
 * gives the file, URI and position tables the same length and order, so one file number serves for
 * all three. Label sites, the lines of a visit and text positions are built by const methods when
 * first asked for and then kept in mutable members.
 */
#include "lsp/program_analysis.h"

#include "lsp/disk_files.h"

namespace epromasm {

CProgramAnalysis::CProgramAnalysis(CAnalysis analysis, const CProgramSource& source)
    : m_analysis(std::move(analysis)),
      m_source{{}, source.m_strPath, source.m_strIdentity, source.m_includeDirs, {}} {
  m_strUris.reserve(m_analysis.m_files.size());
  for (const CProgramFile& file : m_analysis.m_files) {
    m_strUris.push_back(IsUriIdentity(file.m_strIdentity) ? file.m_strIdentity
                                                          : UriOfPath(file.m_strPath));
  }
  m_positions.resize(m_analysis.m_files.size());
}

const CLabelSites& CProgramAnalysis::GetLabelSites() const {
  if (!m_pLabelSites) {
    m_pLabelSites = std::make_unique<const CLabelSites>(FindLabelSites(m_analysis));
  }
  return *m_pLabelSites;
}

std::optional<uint32_t> CProgramAnalysis::FirstVisitOf(uint32_t file) const {
  for (size_t visit = 0; visit < m_analysis.m_visits.size(); ++visit) {
    if (m_analysis.m_visits[visit].m_nFile == file) {
      return static_cast<uint32_t>(visit);
    }
  }
  return std::nullopt;
}

const std::vector<uint32_t>& CProgramAnalysis::GetLinesOfVisit(uint32_t visit) const {
  // An empty table means it is not built yet; sizing it for all visits first gives a visit without
  // lines an empty list.
  if (m_linesOfVisits.empty()) {
    m_linesOfVisits.resize(m_analysis.m_visits.size());
    const std::vector<CVisitRun>& runs = m_analysis.m_visitRuns;
    const auto total = static_cast<uint32_t>(m_analysis.m_lines.GetSize());
    for (size_t run = 0; run < runs.size(); ++run) {
      // A run stores only its start: runs starting at 0, 5 and 8 of 10 lines cover 0-4, 5-7 and
      // 8-9. A visit with several runs gets them appended in order.
      const uint32_t end = run + 1 < runs.size() ? runs[run + 1].m_nFirstLine : total;
      std::vector<uint32_t>& lines = m_linesOfVisits[runs[run].m_nVisit];
      for (uint32_t line = runs[run].m_nFirstLine; line < end; ++line) {
        lines.push_back(line);
      }
    }
    if (runs.empty()) {
      for (uint32_t line = 0; line < total; ++line) {
        m_linesOfVisits[0].push_back(line);
      }
    }
  }
  return m_linesOfVisits[visit];
}

std::optional<uint32_t> CProgramAnalysis::FindFile(std::string_view identity) const {
  // Otherwise an empty identity would match the first file that has none.
  if (identity.empty()) {
    return std::nullopt;
  }
  for (size_t file = 0; file < m_analysis.m_files.size(); ++file) {
    if (m_analysis.m_files[file].m_strIdentity == identity) {
      return static_cast<uint32_t>(file);
    }
  }
  return std::nullopt;
}

std::string_view CProgramAnalysis::GetFileText(uint32_t file) const {
  return m_analysis.GetText(m_analysis.m_files[file].m_range);
}

CRange CProgramAnalysis::MakeRange(uint32_t file, uint32_t line, size_t byteStart,
                                   size_t byteEnd) const {
  const std::string_view text = GetFileText(file);
  // Later ranges in the same file reuse this table.
  if (!m_positions[file]) {
    m_positions[file] = std::make_unique<const CTextPositions>(text);
  }
  return m_positions[file]->MakeRange(text, line, byteStart, byteEnd);
}

}  // namespace epromasm
