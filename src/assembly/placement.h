// Placement: every line's code laid into the program memory at the address
// the first pass gave it.
#pragma once

#include "assembly/analysis.h"

namespace epromasm {

// Fills analysis.m_image from the line list and the EPROM size.
void PlaceLines(CAnalysis& analysis);

}  // namespace epromasm
