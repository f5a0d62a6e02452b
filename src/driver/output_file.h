// A file written through a large buffer, with the number formats the listing
// needs; write failures are remembered and reported by Close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace epromasm {

class COutputFile {
 public:
  COutputFile() = default;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;
  ~COutputFile();

  static constexpr size_t DEFAULT_BUFFER = 256 * 1024;

  // Creates or empties the file; false when it cannot be opened (GetError
  // tells why).
  bool Open(const std::string& name, const char* mode, size_t bufferSize = DEFAULT_BUFFER);

  void Write(std::string_view text) {
    if (text.size() > m_buffer.size() - m_nUsed) {
      WriteLarge(text);
      return;
    }
    std::memcpy(m_buffer.data() + m_nUsed, text.data(), text.size());
    m_nUsed += text.size();
  }
  void WriteChar(char c) {
    if (m_nUsed == m_buffer.size()) {
      Flush();
    }
    m_buffer[m_nUsed++] = c;
  }
  // printf's %x with a width: padded on the left with `pad` (' ' or '0').
  void WriteHex(uint32_t value, int width, char pad);
  // printf's %d with a width and pad; the sign goes before zero padding.
  void WriteDecimal(int64_t value, int width = 0, char pad = ' ');

  // Writes what is buffered and closes; false when any write failed.
  bool Close();
  // Closes without writing what is still buffered.
  void Abandon();
  // The errno value of the first failed open or write; 0 while none failed.
  int GetError() const { return m_nError; }

 private:
  void WriteLarge(std::string_view text);
  void WritePadded(std::string_view digits, int width, char pad);
  void Flush();
  // Remembers the first failure with its reason.
  void Fail();

  std::FILE* m_pFile = nullptr;
  std::vector<char> m_buffer;
  size_t m_nUsed = 0;
  bool m_bFailed = false;
  int m_nError = 0;
};

}  // namespace epromasm
