#include "driver/console_diagnostics.h"

namespace epromasm {

void PrintDiagnostics(std::ostream& out, const CAnalysis& analysis, const std::string& sourceName,
                      const std::string& listingName) {
  if (analysis.m_diagnostics.empty()) {
    return;
  }
  for (const CDiagnostic& diagnostic : analysis.m_diagnostics) {
    out << sourceName << ':' << diagnostic.m_nSourceLine << ": " << diagnostic.m_strText << '\n';
  }
  out << sourceName << ": " << analysis.m_nErrors << " error(s) and " << analysis.m_nWarnings
      << " warning(s); see " << listingName << '\n';
}

}  // namespace epromasm
