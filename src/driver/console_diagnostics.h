// The diagnostics of a completed run on the console.
#pragma once

#include <ostream>
#include <string>

#include "assembly/analysis.h"

namespace epromasm {

// One "source:line: text" line each, in the analysis's order, then a
// summary; nothing when there is nothing to report.
void PrintDiagnostics(std::ostream& out, const CAnalysis& analysis, const std::string& sourceName,
                      const std::string& listingName);

}  // namespace epromasm
