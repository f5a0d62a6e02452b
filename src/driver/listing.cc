#include "driver/listing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "assembly/listing_words.h"
#include "common/hex.h"
#include "common/messages.h"

namespace epromasm {

namespace {

// The writers below take any sink with the writing side of COutputFile:
// Write, WriteChar, Claim and Commit, WriteHex and WriteDecimal.

// Every message line of the listing passes here (a line's message, a
// directive's, a misplaced byte's): the listing's own prefix, then the words.
template <typename Sink>
void WriteMessageLine(Sink& listing, const CMessage& message) {
  listing.Write(ListingPrefix(message.m_eCategory));
  listing.Write(message.m_strText);
  listing.WriteChar('\n');
}

// A line of the source, as it is echoed.
template <typename Sink>
void WriteTextLine(Sink& listing, std::string_view text) {
  listing.Write(text);
  listing.WriteChar('\n');
}

template <typename Sink>
void WriteDirective(Sink& listing, const CAnalysis& analysis, const CDirectiveEvent& event) {
  WriteTextLine(listing, analysis.GetText(event.m_text));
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
  switch (event.m_eKind) {
    case DirectiveKind::DIRECTIVE_ORG:
      listing.Write(" *** Set the address to ");
      listing.WriteHex(static_cast<uint32_t>(value), 4, ' ');
      listing.Write(" (");
      listing.WriteDecimal(value);
      listing.Write(")\n");
      break;
    case DirectiveKind::DIRECTIVE_SIZE:
      listing.Write(" *** Set for EPROM size to ");
      listing.WriteDecimal(value / static_cast<int32_t>(IMAGE_FILE_COUNT));
      listing.Write(" bytes.\n");
      break;
  }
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

// Composes a line of the listing in its sink: `compose` gets the room and
// returns what it wrote. A line too long for the sink's room (a label of
// megabytes) goes through a string instead.
template <typename Sink, typename Compose>
void WriteComposed(Sink& listing, size_t room, const Compose& compose) {
  if (char* out = listing.Claim(room)) {
    listing.Commit(compose(out));
    return;
  }
  std::string line(room, '\0');
  line.resize(compose(line.data()));
  listing.Write(line);
}

template <typename Sink>
void WriteForwardNote(Sink& listing, const CForwardNote& note) {
  // "Reassembling forward reference at line number: %d and address: %06x\n"
  constexpr size_t ROOM = 48 + DECIMAL_CHARS_MAX + 14 + HEX_DIGITS_MAX + 1;
  WriteComposed(listing, ROOM, [&](char* out) {
    size_t used = Append(out, "Reassembling forward reference at line number: ");
    used += PutDecimal(out + used, note.m_nLine);
    used += Append(out + used, " and address: ");
    used += PutHex(out + used, static_cast<uint32_t>(note.m_nAddress), 6);
    out[used++] = '\n';
    return used;
  });
}

// The plain row composes a line's inline code as the code field of one row.
static_assert(CSourceLine::INLINE_CODE == LISTING_ROW_BYTES);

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
// composed straight in the sink's room. False when the sink cannot give
// that much room; the caller writes it piece by piece then. (Inlined
// where it is called: nearly every row of a listing passes here.)
template <typename Sink>
[[gnu::always_inline]] inline bool WritePlainRow(Sink& listing, const CSourceLine& line,
                                                 const char* source) {
  const CTextRange range = line.GetTextRange();
  char* out = listing.Claim(LISTING_ROW_FIELDS_ROOM + range.m_nLength + 1);
  if (out == nullptr) {
    return false;
  }
  size_t used = PutRowFields(out, line.GetAddress(), line.GetInlineCode());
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
template <typename Sink>
[[gnu::noinline]] void WriteRow(Sink& listing, const CAnalysis& analysis, size_t index,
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
  if (!placedBadly && code.size() <= LISTING_ROW_BYTES &&
      WritePlainRow(listing, line, analysis.m_pText->data())) {
    return;
  }
  char fields[LISTING_ROW_FIELDS_ROOM];
  for (size_t start = 0;; start += LISTING_ROW_BYTES) {
    const size_t end = std::min(start + LISTING_ROW_BYTES, code.size());
    const size_t addressSize = PutAddressField(fields, AddToAddress(line.GetAddress(), start));
    listing.Write(std::string_view(fields, addressSize));
    for (; issue < issues.size() && issues[issue].m_nLine == index &&
           ByteOf(issues[issue], line) < end;
         ++issue) {
      WriteMessageLine(listing, PlacementIssueMessage(issues[issue], analysis.m_nEpromSize));
    }
    PutCodeField(fields, code.subspan(start, end - start));
    listing.Write(std::string_view(fields, LISTING_CODE_FIELD));
    if (start == 0) {
      WriteTextLine(listing, text);
    } else {
      listing.WriteChar('\n');
    }
    if (end == code.size()) {
      return;
    }
  }
}

template <typename Sink>
void WriteRows(Sink& listing, const CAnalysis& analysis) {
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

// A use's line, "\t " USE "\n", and its length: the one form of it for
// the batch and for the one-at-a-time path.
inline size_t PutUseLine(char* out, const CLabelRef& ref) {
  out[0] = '\t';
  out[1] = ' ';
  const size_t used = 2 + PutLabelUse(out + 2, ref);
  out[used] = '\n';
  return used + 1;
}

// A label's uses, a line each. A program has a line for every use, most of
// them of a few labels: as many as a claim of the buffer holds are written
// in one, with nothing asked between them.
template <typename Sink>
void WriteUses(Sink& listing, const CLabelRefs& refs) {
  constexpr size_t LINE_ROOM = 2 + LABEL_USE_ROOM + 1;
  constexpr size_t BATCH = 256;
  auto ref = refs.begin();
  for (size_t left = refs.size(); left > 0;) {
    const size_t batch = std::min(left, BATCH);
    char* const out = listing.Claim(batch * LINE_ROOM);
    if (out == nullptr) {  // a buffer too small for them: one at a time
      WriteComposed(listing, LINE_ROOM, [&](char* line) { return PutUseLine(line, *ref); });
      ++ref;
      --left;
      continue;
    }
    char* p = out;
    for (size_t i = 0; i < batch; ++i, ++ref) {
      p += PutUseLine(p, *ref);
    }
    listing.Commit(static_cast<size_t>(p - out));
    left -= batch;
  }
}

template <typename Sink>
void WriteLabelReport(Sink& listing, const CLabelTable& labels) {
  listing.Write("\n***  There are ");
  listing.WriteDecimal(static_cast<int64_t>(labels.GetSize()));
  listing.Write(" parsed labels ****\n\n");
  listing.Write(" Label Number      Label\t\t\tAddress\n");
  listing.Write("----------------------------------------------\n");
  // " %04d           NAME\t\t\t\t\t%06x\n"
  constexpr std::string_view AFTER_NUMBER = "           ";
  constexpr std::string_view AFTER_NAME = "\t\t\t\t\t";
  constexpr size_t NUMBERS_ROOM = 1 + DECIMAL_CHARS_MAX + LABEL_ADDRESS_ROOM + 1;
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    const std::string_view name = label.GetName();
    WriteComposed(listing, NUMBERS_ROOM + AFTER_NUMBER.size() + name.size() + AFTER_NAME.size(),
                  [&](char* out) {
                    size_t used = Append(out, " ");
                    used += PutDecimal(out + used, static_cast<int64_t>(i + 1), 4, '0');
                    used += Append(out + used, AFTER_NUMBER);
                    used += Append(out + used, name);
                    used += Append(out + used, AFTER_NAME);
                    used += PutLabelAddress(out + used, label.GetAddress());
                    out[used++] = '\n';
                    return used;
                  });
    WriteUses(listing, labels.GetRefs(label));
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

namespace {

template <typename Sink>
void WriteListingTo(Sink& listing, const CAnalysis& analysis, ListingExtent extent) {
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

}  // namespace

void WriteListing(COutputFile& listing, const CAnalysis& analysis, ListingExtent extent) {
  WriteListingTo(listing, analysis, extent);
}

void WriteListing(CStringSink& listing, const CAnalysis& analysis, ListingExtent extent) {
  WriteListingTo(listing, analysis, extent);
}

}  // namespace epromasm
