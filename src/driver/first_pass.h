// The first pass: directives carried out, every other line stored as a record.
#pragma once

#include "driver/assembly.h"
#include "driver/source_reader.h"

void RunFirstPass(CAssembly& run, CSourceReader& reader);
