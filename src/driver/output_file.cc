#include "driver/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

#include "common/hex.h"

namespace epromasm {

namespace {
// Room for a number with its padding; no format of the listing comes near.
constexpr size_t PADDED_ROOM = 64;
constexpr size_t MINIMUM_BUFFER = PADDED_ROOM;
}  // namespace

COutputFile::~COutputFile() {
  Close();
}

bool COutputFile::Open(const std::string& name, size_t bufferSize) {
  if (m_nDescriptor >= 0) {
    Close();
  }
  return Adopt(open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), bufferSize);
}

bool COutputFile::OpenDescriptor(int descriptor, size_t bufferSize) {
  if (m_nDescriptor >= 0) {
    Close();
  }
  // Only a descriptor open for writing is taken (EINVAL otherwise, as a
  // stream opened on it would say).
  const int flags = descriptor >= 0 ? fcntl(descriptor, F_GETFL) : -1;
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    const int error = flags < 0 ? errno : EINVAL;
    if (descriptor >= 0) {
      close(descriptor);
    }
    errno = error;
    return Adopt(-1, bufferSize);
  }
  return Adopt(descriptor, bufferSize);
}

bool COutputFile::Adopt(int descriptor, size_t bufferSize) {
  m_nDescriptor = descriptor;
  m_bFailed = false;
  m_nError = m_nDescriptor < 0 ? errno : 0;
  m_nUsed = 0;
  if (m_nDescriptor < 0) {
    ReleaseBuffer();
    return false;
  }
  m_nSize = std::max(bufferSize, MINIMUM_BUFFER);
  m_pBuffer = std::make_unique_for_overwrite<char[]>(m_nSize);
  return true;
}

void COutputFile::ReleaseBuffer() {
  m_pBuffer.reset();
  m_nSize = 0;
  m_nUsed = 0;
}

void COutputFile::Fail(int error) {
  // The first failure is the one to report: a failed open's reason stays.
  if (m_nError == 0) {
    m_nError = error;
  }
  m_bFailed = true;
}

void COutputFile::Fail() {
  // A write can fail without saying why (no room, no error); the message
  // still needs one.
  Fail(errno != 0 ? errno : EIO);
}

bool COutputFile::WriteOut(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(m_nDescriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {  // no room, and no reason given
      errno = 0;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void COutputFile::WriteLarge(std::string_view text) {
  if (m_nDescriptor < 0) {
    Fail(EBADF);
    return;
  }
  Flush();
  if (text.size() <= m_nSize) {
    std::memcpy(m_pBuffer.get(), text.data(), text.size());
    m_nUsed = text.size();
  } else if (!WriteOut(text.data(), text.size())) {
    Fail();
  }
}

char* COutputFile::ClaimLarge(size_t size) {
  if (m_nDescriptor < 0 || size > m_nSize) {
    return nullptr;
  }
  Flush();
  return m_pBuffer.get() + m_nUsed;
}

void COutputFile::WriteCharLarge(char c) {
  if (m_nDescriptor < 0) {
    Fail(EBADF);
    return;
  }
  Flush();
  m_pBuffer[m_nUsed++] = c;
}

// Straight into the buffer: every row has its numbers.
void COutputFile::WritePadded(std::string_view digits, int width, char pad) {
  if (m_nSize - m_nUsed < PADDED_ROOM) {
    if (m_nDescriptor < 0) {
      Fail(EBADF);
      return;
    }
    Flush();
  }
  const size_t wanted = width > 0 ? static_cast<size_t>(width) : 0;
  const size_t padding =
      wanted > digits.size() ? std::min(wanted - digits.size(), PADDED_ROOM - digits.size()) : 0;
  char* out = m_pBuffer.get() + m_nUsed;
  std::memset(out, pad, padding);
  std::memcpy(out + padding, digits.data(), digits.size());
  m_nUsed += padding + digits.size();
}

// Every row has an address and code bytes in hexadecimal; digits taken a
// nibble at a time cost a fraction of a general conversion.
void COutputFile::WriteHex(uint32_t value, int width, char pad) {
  std::array<char, 8> buffer{};
  WritePadded(HexDigits(value, buffer), width, pad);
}

void COutputFile::WriteDecimal(int64_t value, int width, char pad) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  std::string_view text(digits, static_cast<size_t>(end - digits));
  if (value < 0 && pad == '0') {
    WriteChar('-');
    text.remove_prefix(1);
    --width;
  }
  WritePadded(text, width, pad);
}

void COutputFile::Flush() {
  if (m_nDescriptor >= 0 && m_nUsed > 0 && !WriteOut(m_pBuffer.get(), m_nUsed)) {
    Fail();
  }
  m_nUsed = 0;
}

bool COutputFile::Close() {
  if (m_nDescriptor < 0) {
    return !m_bFailed;
  }
  Flush();
  if (close(m_nDescriptor) != 0) {
    Fail();
  }
  m_nDescriptor = -1;
  ReleaseBuffer();
  return !m_bFailed;
}

void COutputFile::Abandon() {
  ReleaseBuffer();
  if (m_nDescriptor >= 0) {
    close(m_nDescriptor);
    m_nDescriptor = -1;
  }
}

}  // namespace epromasm
