// A file written through a large buffer, with the number formats the listing
// needs; write failures are remembered and reported by Close. A write while
// no file is open (before Open, after a failed Open, after Close or
// Abandon) writes nothing and is remembered as a failure too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace epromasm {

class COutputFile {
 public:
  COutputFile() = default;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;
  ~COutputFile();

  static constexpr size_t DEFAULT_BUFFER = 64 * 1024;

  // Creates or empties the file; false when it cannot be opened (GetError
  // tells why). A file still open is closed first, as Close does; what Close
  // would have said of it is not kept, so close it first to know.
  bool Open(const std::string& name, size_t bufferSize = DEFAULT_BUFFER);
  // The same for a descriptor that is already open for writing; it is
  // closed with the file, and also when it cannot be taken.
  bool OpenDescriptor(int descriptor, size_t bufferSize = DEFAULT_BUFFER);

  // The buffer has room only while a file is open, so these need no check
  // of their own: without a file every write takes the slow path, which
  // fails.
  void Write(std::string_view text) {
    if (text.size() >= m_nSize - m_nUsed) {
      WriteLarge(text);
      return;
    }
    std::memcpy(m_pBuffer.get() + m_nUsed, text.data(), text.size());
    m_nUsed += text.size();
  }
  void WriteChar(char c) {
    if (m_nUsed == m_nSize) {
      WriteCharLarge(c);
      return;
    }
    m_pBuffer[m_nUsed++] = c;
  }
  // Room for `size` bytes straight in the buffer, for a writer that
  // composes them in place; nullptr when the buffer cannot hold that many (or
  // no file is open): write them with Write instead. Commit says how many of
  // them were written.
  char* Claim(size_t size) {
    if (size > m_nSize - m_nUsed) {
      return ClaimLarge(size);
    }
    return m_pBuffer.get() + m_nUsed;
  }
  void Commit(size_t written) { m_nUsed += written; }

  // printf's %x with a width: padded on the left with `pad` (' ' or '0').
  void WriteHex(uint32_t value, int width, char pad);
  // printf's %d with a width and pad; the sign goes before zero padding.
  void WriteDecimal(int64_t value, int width = 0, char pad = ' ');

  // Writes what is buffered and closes; false when any write failed.
  bool Close();
  // Closes without writing what is still buffered.
  void Abandon();
  // The errno value of the first failed open or write (EBADF for a write
  // while no file is open); 0 while none failed.
  int GetError() const { return m_nError; }

 private:
  void WriteLarge(std::string_view text);
  char* ClaimLarge(size_t size);
  void WriteCharLarge(char c);
  void Flush();
  // Gives the buffer back: no file is open.
  void ReleaseBuffer();
  // Remembers the first failure with its reason: `error`, or errno (EIO
  // when the system gave none).
  void Fail(int error);
  void Fail();
  // Takes over an opened descriptor (-1: the open failed with errno).
  bool Adopt(int descriptor, size_t bufferSize);
  // Writes all of it to the descriptor, through interruptions and short
  // writes; false with errno set on a failure.
  bool WriteOut(const char* data, size_t size);

  // Written with write(2) from the buffer: the buffer is the only copy a
  // byte makes on its way to the kernel.
  int m_nDescriptor = -1;
  // Not zeroed when made: what is never written is never touched, so a
  // short listing costs the pages it fills, not the whole buffer.
  std::unique_ptr<char[]> m_pBuffer;
  size_t m_nSize = 0;  // 0 while no file is open
  size_t m_nUsed = 0;
  bool m_bFailed = false;
  int m_nError = 0;
};

}  // namespace epromasm
