#include "driver/listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/messages.h"

namespace epromasm {

namespace {

void WriteMessageLine(COutputFile& listing, const CMessage& message) {
  listing.Write(ListingPrefix(message.m_eCategory));
  listing.Write(message.m_strText);
  listing.WriteChar('\n');
}

void WriteDirective(COutputFile& listing, const CAnalysis& analysis, const CDirectiveEvent& event) {
  listing.Write(analysis.GetText(event.m_text));
  listing.WriteChar('\n');
  if (!event.m_warning.IsEmpty()) {
    WriteMessageLine(listing, event.m_warning);
  }
  if (!event.m_error.IsEmpty()) {
    WriteMessageLine(listing, event.m_error);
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

constexpr size_t CODE_FIELD_SIZE = 6;
constexpr std::string_view HEX_DIGITS = "0123456789abcdef";

// Every byte as its two lowercase digits: a row's address and code are
// pairs of them, two characters copied at a time.
constexpr std::array<std::array<char, 2>, 256> HEX_PAIRS = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (size_t byte = 0; byte < pairs.size(); ++byte) {
    pairs[byte] = {HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0xF]};
  }
  return pairs;
}();

void PutPair(char* out, uint32_t byte) {
  std::memcpy(out, HEX_PAIRS[byte & 0xFF].data(), 2);
}

// printf's "%0*x" into `out` for a width of at most 8; the characters
// written.
size_t FormatHexField(char* out, uint32_t value, size_t width) {
  const size_t digits = (static_cast<size_t>(std::bit_width(value)) + 3) / 4;
  const size_t size = digits > width ? digits : width;
  for (size_t i = 0; i < size; ++i) {
    out[size - 1 - i] = HEX_DIGITS[(value >> (4 * i)) & 0xF];
  }
  return size;
}

// "%06x" of an address below 2^24, every address the EPROM has; wider
// ones take the general path.
size_t FormatHex6(char* out, uint32_t value) {
  if (value > 0xFFFFFF) {
    return FormatHexField(out, value, 6);
  }
  PutPair(out, value >> 16);
  PutPair(out + 2, value >> 8);
  PutPair(out + 4, value);
  return 6;
}

// printf's "%0*u" into `out`; the characters written.
size_t FormatDecimalField(char* out, uint64_t value, size_t width) {
  char digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t used = 0;
  for (; used + count < width; ++used) {
    out[used] = '0';
  }
  while (count > 0) {
    out[used++] = digits[--count];
  }
  return used;
}

// A fixed text of the listing: its length is known where it is written.
template <size_t SIZE>
size_t Append(char* out, const char (&text)[SIZE]) {
  std::memcpy(out, text, SIZE - 1);
  return SIZE - 1;
}

size_t Append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

// Composes a line of the listing in its buffer: `compose` gets the room and
// returns what it wrote. A line too long for the buffer (a label of
// megabytes) goes through a string instead.
template <typename Compose>
void WriteComposed(COutputFile& listing, size_t room, const Compose& compose) {
  if (char* out = listing.Claim(room)) {
    listing.Commit(compose(out));
    return;
  }
  std::string line(room, '\0');
  line.resize(compose(line.data()));
  listing.Write(line);
}

void WriteForwardNote(COutputFile& listing, const CForwardNote& note) {
  // "Reassembling forward reference at line number: %d and address: %06x\n"
  constexpr size_t ROOM = 48 + 11 + 14 + 8 + 1;
  WriteComposed(listing, ROOM, [&](char* out) {
    size_t used = Append(out, "Reassembling forward reference at line number: ");
    if (note.m_nLine < 0) {
      out[used++] = '-';
    }
    used +=
        FormatDecimalField(out + used, static_cast<uint64_t>(std::abs(int64_t{note.m_nLine})), 0);
    used += Append(out + used, " and address: ");
    used += FormatHex6(out + used, static_cast<uint32_t>(note.m_nAddress));
    out[used++] = '\n';
    return used;
  });
}

// "%04x: " for the address, as wide as it needs; returns the characters
// written (at most 10).
size_t FormatAddressField(char* out, int32_t address) {
  const auto value = static_cast<uint32_t>(address);
  size_t digits = 4;
  if (value <= 0xFFFF) {  // every address in the EPROM: a row's hot path
    PutPair(out, value >> 8);
    PutPair(out + 2, value);
  } else {
    digits = FormatHexField(out, value, 4);
  }
  out[digits] = ':';
  out[digits + 1] = ' ';
  return digits + 2;
}

// Two bytes, one, or blanks: six characters.
void FormatCodeField(char* out, std::span<const uint8_t> code) {
  std::memcpy(out, "      ", CODE_FIELD_SIZE);
  if (!code.empty()) {
    PutPair(out, code[0]);
  }
  if (code.size() > 1) {
    PutPair(out + 3, code[1]);
  }
}

constexpr size_t ADDRESS_FIELD_ROOM = 10;

// The byte of its line that a placement issue is about.
size_t ByteOf(const CPlacementIssue& issue, const CSourceLine& line) {
  return static_cast<uint32_t>(issue.m_nAddress) - static_cast<uint32_t>(line.GetAddress());
}

// Copies a line's text into the row. Most are shorter than 32 characters:
// two overlapping moves of a fixed size each, which read and write inside
// the text and the row only, cost less than a call of memcpy.
void CopyText(char* out, const char* text, size_t size) {
  if (size >= 16 && size <= 32) {
    std::memcpy(out, text, 16);
    std::memcpy(out + size - 16, text + size - 16, 16);
  } else if (size >= 8 && size < 16) {
    std::memcpy(out, text, 8);
    std::memcpy(out + size - 8, text + size - 8, 8);
  } else {
    std::memcpy(out, text, size);
  }
}

// The row of a line with at most two bytes, all placed well, most lines:
// composed straight in the listing's buffer. False when the buffer cannot
// hold it; the caller writes it piece by piece then. (Inlined where it is
// called: nearly every row of a listing passes here.)
[[gnu::always_inline]] inline bool WritePlainRow(COutputFile& listing, const CSourceLine& line,
                                                 const char* source) {
  const CTextRange range = line.GetTextRange();
  char* out = listing.Claim(ADDRESS_FIELD_ROOM + CODE_FIELD_SIZE + range.m_nLength + 1);
  if (out == nullptr) {
    return false;
  }
  size_t used = FormatAddressField(out, line.GetAddress());
  FormatCodeField(out + used, line.GetInlineCode());
  used += CODE_FIELD_SIZE;
  CopyText(out + used, source + range.m_nOffset, range.m_nLength);
  used += range.m_nLength;
  out[used++] = '\n';
  listing.Commit(used);
  return true;
}

// A row is its message, its address field, a message line for every byte
// that did not land well, then its code field and source text. A line of
// more than two bytes goes on with a row for each further pair: address,
// the messages of its bytes and its code, but no text. `issue` is moved
// past the line's placement issues. (Out of line: the loop over the rows
// keeps its values in registers for the plain ones.)
[[gnu::noinline]] void WriteRow(COutputFile& listing, const CAnalysis& analysis, size_t index,
                                size_t& issue) {
  const CSourceLineArray& lines = analysis.m_lines;
  const CSourceLine& line = lines.ElementAt(index);
  if (line.HasMessage()) {
    WriteMessageLine(listing, lines.GetMessage(index)->m_message);
  }
  const std::string_view text = analysis.GetLineText(index);
  const std::span<const uint8_t> code = lines.GetCode(index);
  const std::vector<CPlacementIssue>& issues = analysis.m_image.m_issues;
  const bool placedBadly = issue < issues.size() && issues[issue].m_nLine == index;
  if (!placedBadly && code.size() <= CSourceLine::INLINE_CODE &&
      WritePlainRow(listing, line, analysis.m_pText->data())) {
    return;
  }
  char fields[ADDRESS_FIELD_ROOM + CODE_FIELD_SIZE];
  for (size_t start = 0;; start += CSourceLine::INLINE_CODE) {
    const size_t end = std::min(start + CSourceLine::INLINE_CODE, code.size());
    const size_t addressSize = FormatAddressField(fields, AddToAddress(line.GetAddress(), start));
    listing.Write(std::string_view(fields, addressSize));
    for (; issue < issues.size() && issues[issue].m_nLine == index &&
           ByteOf(issues[issue], line) < end;
         ++issue) {
      WriteMessageLine(listing, PlacementIssueMessage(issues[issue], analysis.m_nEpromSize));
    }
    FormatCodeField(fields, code.subspan(start, end - start));
    listing.Write(std::string_view(fields, CODE_FIELD_SIZE));
    if (start == 0) {
      listing.Write(text);
      listing.WriteChar('\n');
    } else {
      listing.WriteChar('\n');
    }
    if (end == code.size()) {
      return;
    }
  }
}

void WriteRows(COutputFile& listing, const CAnalysis& analysis) {
  // Taken once: the rows are stores of characters, which may alias
  // anything, and would make every row reload the containers' insides.
  const std::span<const CSourceLine> lines(analysis.m_lines.begin(), analysis.m_lines.end());
  const std::span<const CPlacementIssue> issues(analysis.m_image.m_issues);
  const char* const source = analysis.m_pText->data();
  size_t issue = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CSourceLine& line = lines[i];
    const bool placedBadly = issue < issues.size() && issues[issue].m_nLine == i;
    if (!line.HasMessage() && !placedBadly && line.GetLength() <= CSourceLine::INLINE_CODE &&
        WritePlainRow(listing, line, source)) {
      continue;
    }
    WriteRow(listing, analysis, i, issue);
  }
}

void WriteLabelReport(COutputFile& listing, const CLabelTable& labels) {
  listing.Write("\n***  There are ");
  listing.WriteDecimal(static_cast<int64_t>(labels.GetSize()));
  listing.Write(" parsed labels ****\n\n");
  listing.Write(" Label Number      Label\t\t\tAddress\n");
  listing.Write("----------------------------------------------\n");
  // " %04d           NAME\t\t\t\t\t%06x\n"
  constexpr std::string_view AFTER_NUMBER = "           ";
  constexpr std::string_view AFTER_NAME = "\t\t\t\t\t";
  constexpr size_t NUMBERS_ROOM = 1 + 20 + 8 + 1;
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    const std::string_view name = label.GetName();
    WriteComposed(listing, NUMBERS_ROOM + AFTER_NUMBER.size() + name.size() + AFTER_NAME.size(),
                  [&](char* out) {
                    size_t used = Append(out, " ");
                    used += FormatDecimalField(out + used, i + 1, 4);
                    used += Append(out + used, AFTER_NUMBER);
                    used += Append(out + used, name);
                    used += Append(out + used, AFTER_NAME);
                    used += FormatHex6(out + used, static_cast<uint32_t>(label.GetAddress()));
                    out[used++] = '\n';
                    return used;
                  });
    // "\t Backward KIND Reference At: %06x\n"
    for (const CLabelRef& ref : labels.GetRefs(label)) {
      WriteComposed(listing, 64, [&](char* out) {
        size_t used = ref.m_bBackward ? Append(out, "\t Backward ") : Append(out, "\t Forward ");
        used += Append(out + used, RefKindName(ref.m_eKind));
        used += Append(out + used, " Reference At: ");
        used += FormatHex6(out + used, static_cast<uint32_t>(ref.m_nAddress));
        out[used++] = '\n';
        return used;
      });
    }
  }
}

}  // namespace

std::string_view ListingPrefix(MessageCategory category) {
  switch (category) {
    case MessageCategory::CATEGORY_SYNTAX_ERROR:
      return "***Syntax Error: ";
    case MessageCategory::CATEGORY_ARGUMENT_ERROR:
      return "***Argument Error: ";
    case MessageCategory::CATEGORY_WARNING:
      return "***Warning: ";
    case MessageCategory::CATEGORY_LINE_SYNTAX_ERROR:
      return "CSourceLine::CSourceLine: **SyntaxError: ";
    case MessageCategory::CATEGORY_LINE_WARNING:
      return "CSourceLine::CSourceLine: **Warning: ";
    case MessageCategory::CATEGORY_ERROR:
      return " *** Error: ";
    case MessageCategory::CATEGORY_NOTICE:
      return " *** Warning: ";
    case MessageCategory::CATEGORY_ASSEMBLE_ERROR:
      return " *** Assemble Error: ";
    case MessageCategory::CATEGORY_ASSEMBLE_WARNING:
      return " *** Assemble Warning: ";
  }
  return {};
}

std::string ListingMessageLine(const CMessage& message) {
  if (message.IsEmpty()) {
    return {};
  }
  return std::string(ListingPrefix(message.m_eCategory)).append(message.m_strText);
}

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
  WriteRows(listing, analysis);
  WriteLabelReport(listing, analysis.m_labels);
  listing.Write(LISTING_TRAILER);
}

}  // namespace epromasm
