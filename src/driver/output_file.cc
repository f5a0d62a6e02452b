#include "driver/output_file.h"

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

bool COutputFile::Open(const std::string& name, const char* mode, size_t bufferSize) {
  if (m_pFile != nullptr) {
    Close();
  }
  return Adopt(std::fopen(name.c_str(), mode), bufferSize);
}

bool COutputFile::OpenDescriptor(int descriptor, size_t bufferSize) {
  if (m_pFile != nullptr) {
    Close();
  }
  std::FILE* file = fdopen(descriptor, "w");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    errno = error;
  }
  return Adopt(file, bufferSize);
}

bool COutputFile::Adopt(std::FILE* file, size_t bufferSize) {
  m_pFile = file;
  m_bFailed = false;
  m_nError = m_pFile == nullptr ? errno : 0;
  m_nUsed = 0;
  if (m_pFile == nullptr) {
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
  // A stream can fail without saying why; the message still needs one.
  Fail(errno != 0 ? errno : EIO);
}

void COutputFile::WriteLarge(std::string_view text) {
  if (m_pFile == nullptr) {
    Fail(EBADF);
    return;
  }
  Flush();
  if (text.size() <= m_nSize) {
    std::memcpy(m_pBuffer.get(), text.data(), text.size());
    m_nUsed = text.size();
  } else {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size()) {
      Fail();
    }
  }
}

char* COutputFile::ClaimLarge(size_t size) {
  if (m_pFile == nullptr || size > m_nSize) {
    return nullptr;
  }
  Flush();
  return m_pBuffer.get() + m_nUsed;
}

void COutputFile::WriteCharLarge(char c) {
  if (m_pFile == nullptr) {
    Fail(EBADF);
    return;
  }
  Flush();
  m_pBuffer[m_nUsed++] = c;
}

// Straight into the buffer: every row has its numbers.
void COutputFile::WritePadded(std::string_view digits, int width, char pad) {
  if (m_nSize - m_nUsed < PADDED_ROOM) {
    if (m_pFile == nullptr) {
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
  if (m_pFile != nullptr && m_nUsed > 0) {
    errno = 0;
    if (std::fwrite(m_pBuffer.get(), 1, m_nUsed, m_pFile) != m_nUsed) {
      Fail();
    }
  }
  m_nUsed = 0;
}

bool COutputFile::Close() {
  if (m_pFile == nullptr) {
    return !m_bFailed;
  }
  Flush();
  errno = 0;
  if (std::fflush(m_pFile) != 0 || std::ferror(m_pFile) != 0) {
    Fail();
  }
  errno = 0;
  if (std::fclose(m_pFile) != 0) {
    Fail();
  }
  m_pFile = nullptr;
  ReleaseBuffer();
  return !m_bFailed;
}

void COutputFile::Abandon() {
  ReleaseBuffer();
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
}

}  // namespace epromasm
