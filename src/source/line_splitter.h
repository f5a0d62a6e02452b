// Splits the source text into its physical lines, as the assembler's line
// rules say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace epromasm {

class CLineSplitter {
 public:
  // A line holds at most this many characters; the rest of a longer
  // physical line is left out.
  static constexpr size_t LINE_CAPACITY = 255;

  explicit CLineSplitter(std::string_view text) : m_strText(text) {}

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
