// The first pass: directives carried out, every other line stored as a
// record, placed, its label defined and its instruction encoded.
#pragma once

#include "assembly/analysis.h"

namespace epromasm {

// Over the whole of analysis.m_pText; fills the line list, the label table,
// the directive events and the EPROM size; with `keepSyntax` also each
// stored line's fields (CAnalysis::m_syntax).
void RunFirstPass(CAnalysis& analysis, bool keepSyntax);

}  // namespace epromasm
