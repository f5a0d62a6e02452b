#include "driver/listing.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "common/hex.h"
#include "common/messages.h"

namespace epromasm {

namespace {

void WriteMessageLine(COutputFile& listing, std::string_view text) {
  listing.Write(text);
  listing.WriteChar('\n');
}

void WriteDirective(COutputFile& listing, const CAnalysis& analysis, const CDirectiveEvent& event) {
  WriteMessageLine(listing, analysis.GetText(event.m_text));
  if (!event.m_strWarning.empty()) {
    WriteMessageLine(listing, event.m_strWarning);
  }
  if (!event.m_strError.empty()) {
    WriteMessageLine(listing, event.m_strError);
  }
  if (!event.m_nValue) {
    return;
  }
  const int32_t value = *event.m_nValue;
  if (event.m_eKind == DirectiveKind::DIRECTIVE_ORG) {
    listing.Write(" *** Set the address to ");
    listing.WriteHex(static_cast<uint32_t>(value), 4, ' ');
    listing.Write(" (");
    listing.WriteDecimal(value);
    listing.Write(")\n");
  } else {
    listing.Write(" *** Set for EPROM size to ");
    listing.WriteDecimal(value / static_cast<int32_t>(IMAGE_FILE_COUNT));
    listing.Write(" bytes.\n");
  }
}

void WriteForwardNote(COutputFile& listing, const CForwardNote& note) {
  listing.Write("Reassembling forward reference at line number: ");
  listing.WriteDecimal(note.m_nLine);
  listing.Write(" and address: ");
  listing.WriteHex(static_cast<uint32_t>(note.m_nAddress), 6, '0');
  listing.WriteChar('\n');
}

// A row's fixed fields, composed in one buffer: every row has them.
class CRowFields {
 public:
  // "%04x: ", as wide as the address needs.
  void AddAddress(int32_t address) {
    std::array<char, 8> buffer{};
    const std::string_view digits = HexDigits(static_cast<uint32_t>(address), buffer);
    for (size_t i = digits.size(); i < 4; ++i) {
      Add('0');
    }
    for (char c : digits) {
      Add(c);
    }
    Add(':');
    Add(' ');
  }
  // Two bytes, one, or blanks: six characters.
  void AddCode(std::span<const uint8_t> code) {
    for (size_t i = 0; i < 2; ++i) {
      if (i < code.size()) {
        AddByte(code[i]);
      } else {
        Add(' ');
        Add(' ');
      }
      Add(' ');
    }
  }
  void WriteTo(COutputFile& listing) {
    listing.Write(std::string_view(m_chars.data(), m_nUsed));
    m_nUsed = 0;
  }

 private:
  void Add(char c) { m_chars[m_nUsed++] = c; }
  void AddByte(uint8_t byte) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    Add(DIGITS[byte >> 4]);
    Add(DIGITS[byte & 0xF]);
  }

  std::array<char, 24> m_chars{};  // an address of eight digits, ": " and the code field
  size_t m_nUsed = 0;
};

// The byte of its line that a placement issue is about.
size_t ByteOf(const CPlacementIssue& issue, const CSourceLine& line) {
  return static_cast<uint32_t>(issue.m_nAddress) - static_cast<uint32_t>(line.GetAddress());
}

// A row is its message, its address field, a message line for every byte
// that did not land well, then its code field and source text. A line of
// more than two bytes goes on with a row for each further pair: address,
// the messages of its bytes and its code, but no text. `issue` is moved
// past the line's placement issues.
void WriteRow(COutputFile& listing, const CAnalysis& analysis, size_t index, size_t& issue) {
  const CSourceLineArray& lines = analysis.m_lines;
  const CSourceLine& line = lines.ElementAt(index);
  if (const CLineMessage* message = lines.GetMessage(index)) {
    WriteMessageLine(listing, message->m_strText);
  }
  const std::span<const uint8_t> code = lines.GetCode(index);
  const std::vector<CPlacementIssue>& issues = analysis.m_image.m_issues;
  CRowFields fields;
  for (size_t start = 0;; start += CSourceLine::INLINE_CODE) {
    const size_t end = std::min(start + CSourceLine::INLINE_CODE, code.size());
    fields.AddAddress(AddToAddress(line.GetAddress(), start));
    if (issue < issues.size() && issues[issue].m_nLine == index &&
        ByteOf(issues[issue], line) < end) {
      fields.WriteTo(listing);
      for (; issue < issues.size() && issues[issue].m_nLine == index &&
             ByteOf(issues[issue], line) < end;
           ++issue) {
        WriteMessageLine(listing, PlacementIssueMessage(issues[issue], analysis.m_nEpromSize));
      }
    }
    fields.AddCode(code.subspan(start, end - start));
    fields.WriteTo(listing);
    if (start == 0) {
      WriteMessageLine(listing, analysis.GetLineText(index));
    } else {
      listing.WriteChar('\n');
    }
    if (end == code.size()) {
      return;
    }
  }
}

std::string_view RefKindName(RefKind kind) {
  switch (kind) {
    case RefKind::REF_IMMEDIATE:
      return "Immediate";
    case RefKind::REF_DIRECTPAGE:
      return "DirectPage";
    case RefKind::REF_LDJ:
      return "LDJ";
    case RefKind::REF_BYTE:
      return "Byte";
  }
  return "Unknown Type";
}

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

}  // namespace

void WriteListing(COutputFile& listing, const CAnalysis& analysis, ListingExtent extent) {
  listing.Write(LISTING_HEADER);
  for (const CDirectiveEvent& event : analysis.m_directives) {
    WriteDirective(listing, analysis, event);
  }
  if (extent == ListingExtent::LISTING_DIRECTIVES) {
    return;
  }
  for (const CForwardNote& note : analysis.m_notes) {
    WriteForwardNote(listing, note);
  }
  size_t issue = 0;
  for (size_t i = 0; i < analysis.m_lines.GetSize(); ++i) {
    WriteRow(listing, analysis, i, issue);
  }
  WriteLabelReport(listing, analysis.m_labels);
  listing.Write(LISTING_TRAILER);
}

}  // namespace epromasm
