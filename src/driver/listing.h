// The pieces of the listing file, each in its fixed format.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/output_file.h"
#include "source/source_line.h"
#include "symbols/label_table.h"

namespace epromasm {

void WriteListingHeader(COutputFile& listing);
// What a directive set, on the line after the directive's own.
void WriteOriginEcho(COutputFile& listing, int32_t origin);
void WriteSizeEcho(COutputFile& listing, int32_t size);
void WriteForwardNote(COutputFile& listing, int32_t lineIndex, int32_t address);

// A line of its own: `text` and a newline.
void WriteMessageLine(COutputFile& listing, std::string_view text);

// A row is its address field, a message line for every byte outside the
// EPROM, then its code field and source text.
void WriteAddressField(COutputFile& listing, int32_t address);
void WriteRowEnd(COutputFile& listing, const CSourceLine& line);

void WriteLabelReport(COutputFile& listing, const CLabelTable& labels);
void WriteListingTrailer(COutputFile& listing);

}  // namespace epromasm
