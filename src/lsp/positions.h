// Places in a document as the protocol counts them (0-based lines, UTF-16
// code units) and as the analysis does (physical lines split at '\n', byte
// offsets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace epromasm {

struct CPosition {
  uint32_t m_nLine = 0;
  uint32_t m_nCharacter = 0;  // UTF-16 code units from the line's start
};

struct CRange {
  CPosition m_start;
  CPosition m_end;
};

// The length of the well-formed UTF-8 sequence at `offset`; 0 for a byte
// that starts none (it then stands for one U+FFFD).
size_t MeasureUtf8Sequence(std::string_view text, size_t offset);

// The UTF-16 units of the line's first `byteColumn` bytes; a character that
// starts before the column counts whole.
uint32_t CountUtf16Units(std::string_view line, size_t byteColumn);

// The byte offset of a UTF-16 column in the line: at most the line's
// length; a column inside a character gives the character's start.
size_t FindByteColumn(std::string_view line, uint32_t utf16Column);

// How a text breaks into lines.
enum class LineBreaks : uint8_t {
  // As the assembler splits them: at '\n'; a '\r' right before it, or at
  // the very end of the text, belongs to the line end.
  BREAKS_ASSEMBLER,
  // As the protocol counts them: at '\n', "\r\n" and a lone '\r'.
  BREAKS_PROTOCOL,
};

// Where each line of a text starts.
class CLineIndex {
 public:
  CLineIndex() : m_nStarts{0} {}
  explicit CLineIndex(std::string_view text, LineBreaks breaks = LineBreaks::BREAKS_ASSEMBLER);

  // Always at least one: an empty text has one empty line.
  size_t GetLineCount() const { return m_nStarts.size(); }
  // The line's text without its line end; empty past the last line.
  std::string_view GetLine(std::string_view text, size_t line) const;
  // The byte offset where the line starts; the text's end past the last.
  size_t GetStart(std::string_view text, size_t line) const {
    return line < m_nStarts.size() ? m_nStarts[line] : text.size();
  }
  // The line that holds the byte offset (a line's end belongs to it).
  size_t FindLine(size_t offset) const;
  // The byte offset of a protocol position; positions past a line's end or
  // the text's end are taken as those ends.
  size_t OffsetOf(std::string_view text, CPosition position) const;

 private:
  std::vector<size_t> m_nStarts;
  LineBreaks m_eBreaks = LineBreaks::BREAKS_ASSEMBLER;
};

}  // namespace epromasm
