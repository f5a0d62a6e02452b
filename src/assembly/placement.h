// Placement: every line's code laid into the program memory at the address
// the first pass gave it.
#pragma once

#include <cstdint>
#include <vector>

#include "assembly/analysis.h"

namespace epromasm {

// Fills analysis.m_image from the line list and the EPROM size.
void PlaceLines(CAnalysis& analysis);

// For every address of the EPROM: the source line whose byte lies there
// (the later line's, where two wrote it), 0 for none.
std::vector<int32_t> OwnerLines(const CAnalysis& analysis);

}  // namespace epromasm
