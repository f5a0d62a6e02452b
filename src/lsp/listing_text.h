// The listing's words for what the editor shows: an instruction's address
// and code bytes, a label's address and its uses, as the listing prints
// them (through its own writers, driver/listing_words.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "assembly/analysis.h"

namespace epromasm {

// "0001: 44 00", or "0001:" for a line without code: the listing's row
// without its trailing blanks and source text. A line of more bytes shows
// them all in the one row: "0001: 01 03 ff".
std::string FormatListingRow(const CAnalysis& analysis, size_t storedLine);
// The label report's address: "000004".
std::string FormatLabelAddress(int32_t address);
// A value in hex, at least four digits, and decimal: "$0064 (100)"; a
// negative one as its 32-bit pattern, "$FFFFFFFF (-1)".
std::string FormatHexAndDecimal(int32_t value);
// The label report's line of a use: "Forward LDJ Reference At: 000008".
std::string FormatLabelUse(const CLabelRef& ref);

}  // namespace epromasm
