// The first pass: directives carried out, every other line stored as a
// record, placed, its label defined and its instruction encoded.
#pragma once

#include "driver/assembly.h"
#include "driver/source_reader.h"

namespace epromasm {

void RunFirstPass(CAssembly& run, CSourceReader& reader);

}  // namespace epromasm
