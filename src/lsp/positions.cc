/*
 * Converts between byte offsets in UTF-8 text and protocol positions of line and UTF-16 column.
 * Both column conversions step through a line with the same character decoder, so they agree on
 * where characters start even among malformed bytes. The line index stores start offsets but not
 * the text, so its lookups must be given the text it was built from. A position becomes an offset
 * by finding its line, then walking that line's characters.
 */
#include "lsp/positions.h"

#include <algorithm>
#include <cstring>

namespace epromasm {

namespace {

bool IsContinuation(std::string_view text, size_t offset) {
  return offset < text.size() && (static_cast<uint8_t>(text[offset]) & 0xC0) == 0x80;
}

// Units of the character that starts at `offset`, and its byte length.
struct CCharacter {
  size_t m_nBytes;
  uint32_t m_nUnits;
};

CCharacter CharacterAt(std::string_view text, size_t offset) {
  const size_t length = MeasureUtf8Sequence(text, offset);
  // A malformed byte still advances by one, otherwise the loops over a line would never end.
  if (length == 0) {
    return {1, 1};
  }
  // Four-byte sequences encode values above U+FFFF, which take a surrogate pair in UTF-16.
  return {length, length == 4 ? 2u : 1u};
}

}  // namespace

size_t MeasureUtf8Sequence(std::string_view text, size_t offset) {
  if (offset >= text.size()) {
    return 0;
  }
  const auto lead = static_cast<uint8_t>(text[offset]);
  if (lead < 0x80) {
    return 1;
  }
  // The second byte's range excludes overlong forms, surrogates and values
  // above U+10FFFF.
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (offset + 1 >= text.size()) {
    return 0;
  }
  const auto second = static_cast<uint8_t>(text[offset + 1]);
  if (second < low || second > high) {
    return 0;
  }
  for (size_t i = 2; i < length; ++i) {
    // The bounds check inside makes a sequence cut off by the text's end fail here too.
    if (!IsContinuation(text, offset + i)) {
      return 0;
    }
  }
  return length;
}

uint32_t CountUtf16Units(std::string_view line, size_t byteColumn) {
  uint32_t units = 0;
  for (size_t offset = 0; offset < byteColumn && offset < line.size();) {
    const CCharacter character = CharacterAt(line, offset);
    units += character.m_nUnits;
    offset += character.m_nBytes;
  }
  return units;
}

size_t FindByteColumn(std::string_view line, uint32_t utf16Column) {
  uint32_t units = 0;
  size_t offset = 0;
  while (offset < line.size()) {
    const CCharacter character = CharacterAt(line, offset);
    // Stops before a character that would overshoot: with 3 units counted, a two-unit character
    // and column 4, the offset stays at that character's start.
    if (units + character.m_nUnits > utf16Column) {
      break;
    }
    units += character.m_nUnits;
    offset += character.m_nBytes;
  }
  return offset;
}

CLineIndex::CLineIndex(std::string_view text, LineBreaks breaks) : m_nStarts{0}, m_eBreaks(breaks) {
  if (breaks == LineBreaks::BREAKS_PROTOCOL) {
    for (size_t offset = 0; offset < text.size(); ++offset) {
      const char c = text[offset];
      // In "\r\n" the '\r' is passed over and the '\n' makes the break, so the pair yields one new
      // line.
      if (c == '\n' || (c == '\r' && (offset + 1 == text.size() || text[offset + 1] != '\n'))) {
        m_nStarts.push_back(offset + 1);
      }
    }
    return;
  }
  size_t offset = 0;
  while (offset < text.size()) {
    const void* found = std::memchr(text.data() + offset, '\n', text.size() - offset);
    if (found == nullptr) {
      break;
    }
    offset = static_cast<size_t>(static_cast<const char*>(found) - text.data()) + 1;
    // A final '\n' adds a start equal to the text's size, which gives the empty last line.
    m_nStarts.push_back(offset);
  }
}

std::string_view CLineIndex::GetLine(std::string_view text, size_t line) const {
  if (line >= m_nStarts.size()) {
    return {};
  }
  const size_t start = m_nStarts[line];
  const bool last = line + 1 == m_nStarts.size();
  // The byte before the next start is the break character itself, '\n' or a lone '\r'.
  size_t end = last ? text.size() : m_nStarts[line + 1] - 1;
  // The '\r' of a CRLF; the assembler's lines also drop one at the end.
  const bool crlf = !last && text[end] == '\n';
  if (end > start && text[end - 1] == '\r' &&
      (crlf || (last && m_eBreaks == LineBreaks::BREAKS_ASSEMBLER))) {
    --end;
  }
  return text.substr(start, end - start);
}

size_t CLineIndex::FindLine(size_t offset) const {
  const auto after = std::upper_bound(m_nStarts.begin(), m_nStarts.end(), offset);
  return static_cast<size_t>(after - m_nStarts.begin()) - 1;
}

size_t CLineIndex::OffsetOf(std::string_view text, CPosition position) const {
  if (position.m_nLine >= m_nStarts.size()) {
    return text.size();
  }
  const std::string_view line = GetLine(text, position.m_nLine);
  return m_nStarts[position.m_nLine] + FindByteColumn(line, position.m_nCharacter);
}

}  // namespace epromasm
