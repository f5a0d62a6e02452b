// A text's lines as the assembler and as the protocol count them, and the
// conversions between the two: what an open document and a file the
// program read from disk both need to turn a record into a range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/positions.h"

namespace epromasm {

// A place as the assembler counts it: a line of the text (from 0) and a
// byte column in it.
struct CLinePlace {
  uint32_t m_nLine = 0;
  size_t m_nColumn = 0;
};

// The indexes of one text. The text itself is not kept (the holder's moves
// would leave a view behind): every call is given it again.
class CTextPositions {
 public:
  CTextPositions() = default;
  explicit CTextPositions(std::string_view text);

  // The assembler's lines: split at '\n' alone. The protocol's lines also
  // break at a lone '\r'; positions are converted through byte offsets.
  size_t GetLineCount() const { return m_lines.GetLineCount(); }
  // A line as the assembler reads it: the first without a byte-order mark.
  std::string_view GetLine(std::string_view text, size_t line) const;
  CRange MakeRange(std::string_view text, uint32_t line, size_t byteStart, size_t byteEnd) const;
  CPosition GetLineEnd(std::string_view text, uint32_t line) const;
  CLinePlace FindPlace(std::string_view text, CPosition position) const;
  size_t GetProtocolLineCount() const { return m_protocolLines.GetLineCount(); }
  uint32_t GetProtocolLineLength(std::string_view text, uint32_t line) const;

 private:
  // Where a line's text, as GetLine gives it, starts in the text.
  size_t ContentStart(std::string_view text, size_t line) const;
  CPosition PositionOf(std::string_view text, size_t offset) const;

  CLineIndex m_lines;          // the assembler's
  CLineIndex m_protocolLines;  // the client's
  // Per line of the client's, whether it is ASCII alone: there a byte is a
  // unit, and a position is worked out without counting (a line of many
  // items has as many positions asked).
  std::vector<bool> m_bAsciiLines;
  // The last position worked out in a line that is not, to count on from.
  mutable size_t m_nCursorLine = SIZE_MAX;
  mutable size_t m_nCursorOffset = 0;
  mutable uint32_t m_nCursorUnits = 0;
  bool m_bByteOrderMark = false;  // the text starts with one, which no line holds
};

}  // namespace epromasm
