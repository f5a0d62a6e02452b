// The diagnostics of a completed run on the console.
#pragma once

#include <string>
#include <string_view>

#include "assembly/analysis.h"
#include "driver/console.h"

namespace epromasm {

// A text with the bytes that could drive a terminal (00 to 1F but tab, and
// 7F) written as "\x" and two lower-case hexadecimal digits.
std::string EscapeControls(std::string_view text);

// On standard error, as compilers print them: "FILE:LINE:COL: error: TEXT"
// or "...: warning: TEXT" each, in the analysis's order, then a summary,
// which says so when the images were withheld; nothing when there is
// nothing to report. COL counts bytes from 1.
void PrintDiagnostics(CConsole& console, const CAnalysis& analysis, const std::string& sourceName,
                      const std::string& listingName, bool imagesWithheld);

}  // namespace epromasm
