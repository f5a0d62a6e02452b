// A file written through a large buffer, with the few number formats the
// listing needs; write failures are remembered and reported by Close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class COutputFile {
 public:
  COutputFile() = default;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;
  ~COutputFile();

  // Creates or empties the file; false when it cannot be opened.
  bool Open(const std::string& name, const char* mode);
  bool IsOpen() const { return m_pFile != nullptr; }

  void Write(std::string_view text);
  void WriteChar(char c);
  // printf's %x with a width: padded on the left with `pad` (' ' or '0').
  void WriteHex(uint32_t value, int width, char pad);
  // printf's %d with a width and pad.
  void WriteDecimal(int32_t value, int width = 0, char pad = ' ');

  // Writes what is buffered and closes; false when any write failed.
  bool Close();
  // Closes without writing what is still buffered.
  void Abandon();

 private:
  void WritePadded(const char* digits, int count, int width, char pad);
  void Flush();

  std::FILE* m_pFile = nullptr;
  std::string m_strBuffer;
  bool m_bFailed = false;
};
