// The first pass: directives carried out, every other line stored as a record.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/assembly.h"
#include "driver/source_reader.h"

// The value of a directive line: the text after its last blank, '$' and
// hexadecimal digits or a decimal number.
int32_t DirectiveValue(std::string_view line);

void RunFirstPass(CAssembly& run, CSourceReader& reader);
