// Reads the whole source file into memory, once.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace epromasm {

// Whether a text read is given room beyond itself: a main source is, for
// the included files that the analysis appends to it.
enum class TextRoom : uint8_t {
  ROOM_FOR_INCLUDES,
  ROOM_EXACT,
};

class CSourceReader {
 public:
  CSourceReader() = default;
  CSourceReader(const CSourceReader&) = delete;
  CSourceReader& operator=(const CSourceReader&) = delete;
  ~CSourceReader();

  // False when the name cannot be opened as a file (a directory cannot);
  // GetError then tells why.
  bool Open(const std::string& name);
  // Reads from a stream that is already open, and closes it at the end.
  void Adopt(std::FILE* file);
  // The whole text into `text`; false when a read fails (GetError tells
  // why), and `text` then holds the complete lines read before the failure:
  // a line cut short by it is not the line the author wrote. A source of
  // 4 GiB or more is refused (EFBIG) with no text at all.
  bool ReadAll(std::string& text, TextRoom room = TextRoom::ROOM_FOR_INCLUDES);
  // The errno value of the failed open or read; 0 while none failed.
  int GetError() const { return m_nError; }
  // The opened file's device and inode ("DEV:INO"), the same for every
  // path that names it; empty for an adopted stream.
  std::string GetIdentity() const;

 private:
  bool ReadRegularFile(std::string& text, TextRoom spare);

  std::FILE* m_pFile = nullptr;
  int m_nError = 0;
  // The status Open took; an adopted stream has none.
  bool m_bOpened = false;
  struct stat m_status {};
};

}  // namespace epromasm
