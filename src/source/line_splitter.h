// Splits the source text into its physical lines, as the assembler's line
// rules say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace epromasm {

class CLineSplitter {
 public:
  // A UTF-8 byte-order mark, as some editors save one: not part of line 1.
  static constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

  // The text is split whole: a line of any length is one line.
  explicit CLineSplitter(std::string_view text)
      : m_strText(text), m_nPos(text.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0) {}

  // The next line without its line end; false once the text is exhausted.
  // A carriage return directly before the newline, or at the very end of
  // the text, belongs to the line end. A last line without a newline is a
  // line; an empty text has none.
  bool Next(std::string_view& line);
  // Physical number of the line last returned, from 1, every line counted.
  int32_t GetLineNumber() const { return m_nLineNumber; }

  // How many lines a text can have at most: its newlines and a last line.
  static size_t CountLines(std::string_view text);

 private:
  std::string_view m_strText;
  size_t m_nPos = 0;
  int32_t m_nLineNumber = 0;
};

}  // namespace epromasm
