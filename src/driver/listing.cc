#include "driver/listing.h"

void WriteListingHeader(COutputFile& listing) {
  listing.Write(" *** Start Of Assembly Listing ***\n");
}

void WriteOriginEcho(COutputFile& listing, std::string_view directive, int32_t origin) {
  WriteMessageLine(listing, directive);
  listing.Write(" *** Set the address to ");
  listing.WriteHex(static_cast<uint32_t>(origin), 4, ' ');
  listing.Write(" (");
  listing.WriteDecimal(origin);
  listing.Write(")\n");
}

void WriteSizeEcho(COutputFile& listing, std::string_view directive, int32_t size) {
  WriteMessageLine(listing, directive);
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

std::string SizeErrorMessage(int32_t value, int32_t size) {
  return " *** Error: New EPROM size: " + std::to_string(value) +
         ", is not supported.  Using default size of " + std::to_string(size) + " bytes.";
}

std::string AddressExceedsMessage(int32_t size) {
  return " *** Assemble Error: Address Exceeds designated EPROM size of " +
         std::to_string(size / 4) + ".";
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
  const uint8_t* code = line.GetCode();
  switch (line.GetLength()) {
    case 2:
      listing.WriteHexByte(code[0]);
      listing.WriteChar(' ');
      listing.WriteHexByte(code[1]);
      listing.WriteChar(' ');
      break;
    case 1:
      listing.WriteHexByte(code[0]);
      listing.Write("    ");
      break;
    default:
      listing.Write("      ");
      break;
  }
  WriteMessageLine(listing, line.GetText());
}

namespace {

std::string_view RefKindName(int32_t kind) {
  switch (kind) {
    case REF_IMMEDIATE:
      return "Immediate";
    case REF_DIRECTPAGE:
      return "DirectPage";
    case REF_LDJ:
      return "LDJ";
    default:
      return "Unknown Type";
  }
}

}  // namespace

void WriteLabelReport(COutputFile& listing, const CLabelTable& labels) {
  listing.Write("\n***  There are ");
  listing.WriteDecimal(labels.GetUpperBound() + 1);
  listing.Write(" parsed labels ****\n\n");
  listing.Write(" Label Number      Label\t\t\tAddress\n");
  listing.Write("----------------------------------------------\n");
  for (int32_t i = 0; i <= labels.GetUpperBound(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    listing.WriteChar(' ');
    listing.WriteDecimal(i + 1, 4, '0');
    listing.Write("           ");
    listing.Write(label.GetName());
    listing.Write("\t\t\t\t\t");
    listing.WriteHex(static_cast<uint32_t>(label.GetAddress()), 6, '0');
    listing.WriteChar('\n');
    for (int32_t r = 0; r <= label.GetRefUpperBound(); ++r) {
      listing.Write(label.IsBackwardRef(r) != 0 ? "\t Backward " : "\t Forward ");
      listing.Write(RefKindName(label.GetRefKind(r)));
      listing.Write(" Reference At: ");
      listing.WriteHex(static_cast<uint32_t>(label.GetRefAddress(r)), 6, '0');
      listing.WriteChar('\n');
    }
  }
}

void WriteListingTrailer(COutputFile& listing) {
  listing.Write("\n *** End Of Assembly Listing ***\n");
}
