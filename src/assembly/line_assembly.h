// One stored line through the first pass, and a forward use encoded again
// in the forward pass: the thin steps that carry an encoding into the line
// list and a label use into the label table.
#pragma once

#include <cstdint>
#include <string_view>

#include "source/source_line_array.h"
#include "symbols/label_table.h"

namespace epromasm {

// Splits the line, places it at `address`, defines its label there, encodes
// its instruction and records the label use it makes; the record is
// appended to `lines`. `text` is the line, `range` where it stands in the
// run's source (label names are views into it), `sourceLine` its physical
// number. Returns the record's index.
size_t AssembleLine(std::string_view text, CTextRange range, int32_t address, int32_t sourceLine,
                    CSourceLineArray& lines, CLabelTable& labels);

// Encodes a forward use of `label` again from the row and form its first
// encoding chose and the label's final address, without reading the text
// again. Only a line without an error gets new code; a message of the first
// encoding stays unless the new one replaces it. A name that no line defines
// makes the line an error.
void ReencodeForwardUse(const CLabelRef& ref, const CLabel& label, CSourceLineArray& lines);

}  // namespace epromasm
