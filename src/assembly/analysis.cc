#include "assembly/analysis.h"

#include "assembly/diagnostics.h"
#include "assembly/first_pass.h"
#include "assembly/forward_pass.h"
#include "assembly/placement.h"
#include "common/messages.h"

namespace epromasm {

CAnalysis Analyse(std::string text, AnalysisDetail detail) {
  CAnalysis analysis;
  analysis.m_pText = std::make_shared<const std::string>(std::move(text));
  RunFirstPass(analysis, detail == AnalysisDetail::DETAIL_EDITOR);
  RunForwardPass(analysis);
  PlaceLines(analysis);
  CollectDiagnostics(analysis);
  return analysis;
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
