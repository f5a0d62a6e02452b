// The diagnostics of an assembled program, gathered from its records in
// the order of its physical lines.
#pragma once

#include "assembly/analysis.h"

namespace epromasm {

// A diagnostic's words as compilers print them: the listing line without its
// leading blanks, the tokenizer's "CSourceLine::CSourceLine: " prefix, the
// run of asterisks with one blank after it, and the category up to and
// including the first ": " ("***Syntax Error: Unknown Mnemonic: foo" gives
// "Unknown Mnemonic: foo").
std::string_view DiagnosticText(std::string_view listingLine);

// Fills m_diagnostics and the counts from the directive events, the lines'
// messages and the placement issues.
void CollectDiagnostics(CAnalysis& analysis);

}  // namespace epromasm
