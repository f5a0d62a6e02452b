// The diagnostics of a completed run on the console.
#pragma once

#include <string>

#include "assembly/analysis.h"
#include "driver/console.h"

namespace epromasm {

// One "source:line: text" line each, in the analysis's order, then a
// summary, which says so when the images were withheld; nothing when there
// is nothing to report.
void PrintDiagnostics(CConsole& console, const CAnalysis& analysis, const std::string& sourceName,
                      const std::string& listingName, bool imagesWithheld);

}  // namespace epromasm
