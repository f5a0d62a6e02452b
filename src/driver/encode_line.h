// A stored line through the encoder: its code, message and status go into
// its record, and the label use it makes into the label table.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string_view>

#include "source/source_line.h"
#include "symbols/label_table.h"

namespace epromasm {

// The first encoding, at the line's placed address. A line that already has
// an error gets no code, but an unknown mnemonic is still named.
void EncodeLine(CSourceLine& line, int32_t lineIndex, CLabelTable& labels);

// Encoding again with the labels' final addresses, recording nothing. Only a
// line without an error gets new code; a message of the first encoding
// stays unless the new one replaces it.
void ReencodeLine(CSourceLine& line, const CLabelTable& labels);

// One stored line through the first pass: split, placed at `address`, its
// label defined there and its instruction encoded. `sourceLine` is its line
// number in the file, `lineIndex` its index in the line list; the text is
// kept in `memory`.
CSourceLine StoreLine(std::string_view text, int32_t address, int32_t sourceLine, int32_t lineIndex,
                      CLabelTable& labels,
                      std::pmr::memory_resource* memory = std::pmr::get_default_resource());

}  // namespace epromasm
