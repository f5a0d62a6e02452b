// Reads the source one line at a time, as the assembler's line rules say.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace epromasm {

class CSourceReader {
 public:
  // A line holds at most this many characters; the rest of a longer
  // physical line is skipped.
  static constexpr size_t LINE_CAPACITY = 255;
  static constexpr size_t DEFAULT_BUFFER = 256 * 1024;

  // The buffer must hold a line with its line end (257 characters).
  explicit CSourceReader(size_t bufferSize = DEFAULT_BUFFER);
  CSourceReader(const CSourceReader&) = delete;
  CSourceReader& operator=(const CSourceReader&) = delete;
  ~CSourceReader();

  // False when the name cannot be opened as a file (a directory cannot);
  // GetError then tells why.
  bool Open(const std::string& name);
  // Reads from a stream that is already open, and closes it at the end.
  void Adopt(std::FILE* file);
  // The next line without its line end, valid until the next call; false
  // once the file is exhausted or a read fails (GetError tells which). A
  // carriage return directly before the newline, or at the very end of the
  // file, belongs to the line end. A line cut short by a failed read is not
  // returned.
  bool ReadLine(std::string_view& line);
  // The errno value of the failed open or read; 0 while none failed.
  int GetError() const { return m_nError; }
  // Physical number of the line last read, from 1, every line counted.
  int32_t GetLineNumber() const { return m_nLineNumber; }

 private:
  // Keeps the unread characters, moved to the front, and reads more after
  // them; false when nothing more could be read.
  bool Refill();
  // Drops the rest of an over-long physical line, its newline included.
  void SkipRestOfLine();

  std::FILE* m_pFile = nullptr;
  std::vector<char> m_buffer;
  size_t m_nPos = 0;
  size_t m_nEnd = 0;
  std::string m_strLongLine;  // the kept start of an over-long line
  int32_t m_nLineNumber = 0;
  int m_nError = 0;
};

}  // namespace epromasm
