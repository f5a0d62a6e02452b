/*
 * Converts between the assembler's lines and the protocol's by way of byte offsets in the text.
 * Both line indexes are built once, so later calls must pass the text the object was built from.
 * Ranges and line ends go out through PositionOf, and FindPlace brings a client's position back.
 * PositionOf updates a cursor even though it is const, so calls on one object share state.
 */
#include "lsp/text_positions.h"

#include <algorithm>

#include "source/line_splitter.h"

namespace epromasm {

CTextPositions::CTextPositions(std::string_view text)
    : m_lines(text),
      m_protocolLines(text, LineBreaks::BREAKS_PROTOCOL),
      m_bByteOrderMark(text.starts_with(CLineSplitter::BYTE_ORDER_MARK)) {
  m_bAsciiLines.resize(m_protocolLines.GetLineCount());
  for (size_t line = 0; line < m_bAsciiLines.size(); ++line) {
    const std::string_view piece = m_protocolLines.GetLine(text, line);
    // Where char is signed, a byte such as 0xC3 is negative and would pass for ASCII without the
    // cast.
    m_bAsciiLines[line] = std::all_of(piece.begin(), piece.end(),
                                      [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  }
}

std::string_view CTextPositions::GetLine(std::string_view text, size_t line) const {
  const std::string_view piece = m_lines.GetLine(text, line);
  return line == 0 && m_bByteOrderMark ? piece.substr(CLineSplitter::BYTE_ORDER_MARK.size())
                                       : piece;
}

// Must skip the same mark as GetLine, or columns in the first line would be three bytes off.
size_t CTextPositions::ContentStart(std::string_view text, size_t line) const {
  const size_t start = m_lines.GetStart(text, line);
  return line == 0 && m_bByteOrderMark ? start + CLineSplitter::BYTE_ORDER_MARK.size() : start;
}

CPosition CTextPositions::PositionOf(std::string_view text, size_t offset) const {
  offset = std::min(offset, text.size());
  const size_t line = m_protocolLines.FindLine(offset);
  const size_t start = m_protocolLines.GetStart(text, line);
  if (m_bAsciiLines[line]) {
    return CPosition{static_cast<uint32_t>(line), static_cast<uint32_t>(offset - start)};
  }
  // Positions are mostly asked in order along a line: count on from the
  // last one. (A character the last offset cut counts whole, as from the
  // line's start.)
  size_t from = start;
  uint32_t units = 0;
  // In "été: nop", offset 5 is unit 3; asking for offset 7 next counts two bytes more and gives 5.
  // An earlier offset counts from the line's start again.
  if (m_nCursorLine == line && m_nCursorOffset <= offset) {
    from = m_nCursorOffset;
    units = m_nCursorUnits;
  }
  units += CountUtf16Units(text.substr(from), offset - from);
  // The cursor may rest only where a character begins, since counting on from a continuation byte
  // (10xxxxxx) would start inside a character. The end of the text is tested first because no byte
  // can be read there.
  if (offset == text.size() || (static_cast<uint8_t>(text[offset]) & 0xC0) != 0x80) {
    m_nCursorLine = line;
    m_nCursorOffset = offset;
    m_nCursorUnits = units;
  }
  return CPosition{static_cast<uint32_t>(line), units};
}

CRange CTextPositions::MakeRange(std::string_view text, uint32_t line, size_t byteStart,
                                 size_t byteEnd) const {
  const size_t start = ContentStart(text, line);
  const size_t length = GetLine(text, line).size();
  return CRange{PositionOf(text, start + std::min(byteStart, length)),
                PositionOf(text, start + std::min(byteEnd, length))};
}

CPosition CTextPositions::GetLineEnd(std::string_view text, uint32_t line) const {
  return PositionOf(text, ContentStart(text, line) + GetLine(text, line).size());
}

// Here the line is one of the protocol's, whereas MakeRange and GetLineEnd take the assembler's.
uint32_t CTextPositions::GetProtocolLineLength(std::string_view text, uint32_t line) const {
  const std::string_view piece = m_protocolLines.GetLine(text, line);
  return CountUtf16Units(piece, piece.size());
}

CLinePlace CTextPositions::FindPlace(std::string_view text, CPosition position) const {
  if (position.m_nLine >= m_protocolLines.GetLineCount()) {
    return CLinePlace{static_cast<uint32_t>(m_lines.GetLineCount()), 0};  // on no line
  }
  const size_t offset = m_protocolLines.OffsetOf(text, position);
  const auto line = static_cast<uint32_t>(m_lines.FindLine(offset));
  const size_t start = ContentStart(text, line);
  // An offset inside the byte-order mark lies before the start, and the unsigned subtraction would
  // wrap.
  const size_t column = offset > start ? offset - start : 0;
  return CLinePlace{line, std::min(column, GetLine(text, line).size())};
}

}  // namespace epromasm
