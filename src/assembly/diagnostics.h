// The diagnostics of an assembled program, gathered from its records in
// the order of its physical lines.
#pragma once

#include "assembly/analysis.h"

namespace epromasm {

// Fills m_diagnostics and the counts from the directive events, the lines'
// messages and the placement issues.
void CollectDiagnostics(CAnalysis& analysis);

}  // namespace epromasm
