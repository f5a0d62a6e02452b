// The listing file, rendered from an assembled program.
#pragma once

#include <string>
#include <string_view>

#include "assembly/analysis.h"
#include "common/messages.h"
#include "driver/output_file.h"
#include "driver/string_sink.h"

namespace epromasm {

// How far a listing goes: a run that ended early lists what it reached.
enum class ListingExtent {
  LISTING_DIRECTIVES,  // the header and the directive echoes only
  LISTING_WHOLE,       // everything, trailer included
};

// The listing's prefix of a message's category: "***Syntax Error: ",
// "CSourceLine::CSourceLine: **Warning: ", " *** Error: " ...
std::string_view ListingPrefix(MessageCategory category);

// Header; each directive line with its messages and what it set; the notes
// on forward uses; one row per stored line with its messages; the label
// report; the trailer. Into a file or a string, byte for byte the same.
void WriteListing(COutputFile& listing, const CAnalysis& analysis, ListingExtent extent);
void WriteListing(CStringSink& listing, const CAnalysis& analysis, ListingExtent extent);

}  // namespace epromasm
