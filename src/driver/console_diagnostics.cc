#include "driver/console_diagnostics.h"

namespace epromasm {

void PrintDiagnostics(CConsole& console, const CAnalysis& analysis, const std::string& sourceName,
                      const std::string& listingName, bool imagesWithheld) {
  if (analysis.m_diagnostics.empty()) {
    return;
  }
  std::string line;
  for (const CDiagnostic& diagnostic : analysis.m_diagnostics) {
    line.assign(sourceName)
        .append(":")
        .append(std::to_string(diagnostic.m_nSourceLine))
        .append(": ")
        .append(diagnostic.m_strText)
        .append("\n");
    console.Out(line);
  }
  console.Out(sourceName + ": " + std::to_string(analysis.m_nErrors) + " error(s) and " +
              std::to_string(analysis.m_nWarnings) + " warning(s); see " + listingName +
              (imagesWithheld ? "; no images written\n" : "\n"));
}

}  // namespace epromasm
