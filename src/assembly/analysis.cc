/*
 * Turns a program source into one analysis: its files are loaded first, then the passes run in a
 * fixed order, each over the same record. The overload for a bare text wraps it in a source and
 * takes the same path. Two lookups serve readers of the result, from a stored line to its visit
 * and from a placement issue to its message.
 */
#include "assembly/analysis.h"

#include <algorithm>
#include <iterator>

#include "assembly/diagnostics.h"
#include "assembly/first_pass.h"
#include "assembly/forward_pass.h"
#include "assembly/placement.h"
#include "common/messages.h"

namespace epromasm {

CAnalysis Analyse(std::string text, AnalysisDetail detail) {
  CProgramSource source;
  source.m_strText = std::move(text);
  return Analyse(std::move(source), detail);
}

CAnalysis Analyse(CProgramSource source, AnalysisDetail detail) {
  CProgramFiles files = LoadProgramFiles(std::move(source));
  CAnalysis analysis;
  // Shared ownership keeps the text in place when the analysis is moved, as labels are views of
  // it.
  analysis.m_pText = std::make_shared<const std::string>(std::move(files.m_strText));
  analysis.m_files = std::move(files.m_files);
  analysis.m_visits = std::move(files.m_visits);
  analysis.m_includes = std::move(files.m_includes);
  RunFirstPass(analysis, detail == AnalysisDetail::DETAIL_EDITOR);
  RunForwardPass(analysis);
  PlaceLines(analysis);
  CollectDiagnostics(analysis);
  return analysis;
}

uint32_t CAnalysis::VisitOfLine(size_t line) const {
  if (m_visitRuns.size() <= 1) {
    return 0;
  }
  // The first run starts at line 0 (the source's visit, marked before any
  // line is stored): every line is past it.
  const auto after =
      std::upper_bound(m_visitRuns.begin(), m_visitRuns.end(), line,
                       [](size_t at, const CVisitRun& run) { return at < run.m_nFirstLine; });
  return std::prev(after)->m_nVisit;
}

CMessage PlacementIssueMessage(const CPlacementIssue& issue, int32_t epromSize) {
  switch (issue.m_eProblem) {
    case PlacementProblem::PLACE_BELOW_ZERO:
      return AddressBelowZeroMessage();
    case PlacementProblem::PLACE_BEYOND_SIZE:
      return AddressExceedsMessage(epromSize);
    case PlacementProblem::PLACE_WRITTEN_TWICE:
      return OverlapMessage(issue.m_nAddress);
  }
  return {};
}

}  // namespace epromasm
