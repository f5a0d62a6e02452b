#include "driver/listing.h"

#include "common/messages.h"

namespace epromasm {

void WriteListingHeader(COutputFile& listing) {
  listing.Write(LISTING_HEADER);
}

void WriteOriginEcho(COutputFile& listing, int32_t origin) {
  listing.Write(" *** Set the address to ");
  listing.WriteHex(static_cast<uint32_t>(origin), 4, ' ');
  listing.Write(" (");
  listing.WriteDecimal(origin);
  listing.Write(")\n");
}

void WriteSizeEcho(COutputFile& listing, int32_t size) {
  listing.Write(" *** Set for EPROM size to ");
  listing.WriteDecimal(size / 4);
  listing.Write(" bytes.\n");
}

void WriteForwardNote(COutputFile& listing, int32_t lineIndex, int32_t address) {
  listing.Write("Reassembling forward reference at line number: ");
  listing.WriteDecimal(lineIndex);
  listing.Write(" and address: ");
  listing.WriteHex(static_cast<uint32_t>(address), 6, '0');
  listing.WriteChar('\n');
}

void WriteMessageLine(COutputFile& listing, std::string_view text) {
  listing.Write(text);
  listing.WriteChar('\n');
}

void WriteAddressField(COutputFile& listing, int32_t address) {
  listing.WriteHex(static_cast<uint32_t>(address), 4, '0');
  listing.Write(": ");
}

void WriteRowEnd(COutputFile& listing, const CSourceLine& line) {
  const std::span<const uint8_t> code = line.GetCode();
  switch (code.size()) {
    case 2:
      listing.WriteHex(code[0], 2, '0');
      listing.WriteChar(' ');
      listing.WriteHex(code[1], 2, '0');
      listing.WriteChar(' ');
      break;
    case 1:
      listing.WriteHex(code[0], 2, '0');
      listing.Write("    ");
      break;
    default:
      listing.Write("      ");
      break;
  }
  WriteMessageLine(listing, line.GetText());
}

namespace {

std::string_view RefKindName(RefKind kind) {
  switch (kind) {
    case RefKind::REF_IMMEDIATE:
      return "Immediate";
    case RefKind::REF_DIRECTPAGE:
      return "DirectPage";
    case RefKind::REF_LDJ:
      return "LDJ";
  }
  return "Unknown Type";
}

}  // namespace

void WriteLabelReport(COutputFile& listing, const CLabelTable& labels) {
  listing.Write("\n***  There are ");
  listing.WriteDecimal(static_cast<int64_t>(labels.GetSize()));
  listing.Write(" parsed labels ****\n\n");
  listing.Write(" Label Number      Label\t\t\tAddress\n");
  listing.Write("----------------------------------------------\n");
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    listing.WriteChar(' ');
    listing.WriteDecimal(static_cast<int64_t>(i + 1), 4, '0');
    listing.Write("           ");
    listing.Write(label.GetName());
    listing.Write("\t\t\t\t\t");
    listing.WriteHex(static_cast<uint32_t>(label.GetAddress()), 6, '0');
    listing.WriteChar('\n');
    for (const CLabelRef& ref : label.GetRefs()) {
      listing.Write(ref.m_bBackward ? "\t Backward " : "\t Forward ");
      listing.Write(RefKindName(ref.m_eKind));
      listing.Write(" Reference At: ");
      listing.WriteHex(static_cast<uint32_t>(ref.m_nAddress), 6, '0');
      listing.WriteChar('\n');
    }
  }
}

void WriteListingTrailer(COutputFile& listing) {
  listing.Write(LISTING_TRAILER);
}

}  // namespace epromasm
