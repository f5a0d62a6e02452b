#include "driver/output_file.h"

#include <algorithm>
#include <cerrno>

COutputFile::~COutputFile() {
  Close();
}

bool COutputFile::Open(const std::string& name, const char* mode, size_t bufferSize) {
  m_pFile = std::fopen(name.c_str(), mode);
  m_bFailed = false;
  m_nError = m_pFile == nullptr ? errno : 0;
  m_nUsed = 0;
  m_buffer.resize(std::max(bufferSize, NUMBER_ROOM));
  return m_pFile != nullptr;
}

void COutputFile::Fail() {
  if (!m_bFailed) {
    // A stream can fail without saying why; the message still needs one.
    m_nError = errno != 0 ? errno : EIO;
  }
  m_bFailed = true;
}

void COutputFile::WriteLarge(std::string_view text) {
  Flush();
  if (text.size() <= m_buffer.size()) {
    std::memcpy(m_buffer.data(), text.data(), text.size());
    m_nUsed = text.size();
  } else if (m_pFile != nullptr) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size()) {
      Fail();
    }
  }
}

// The digits come least significant first; padding is capped to the room
// reserved, which no format of the listing comes near.
void COutputFile::WriteDigits(const char* reversed, int count, int width, char pad) {
  if (m_buffer.size() - m_nUsed < NUMBER_ROOM) {
    Flush();
  }
  char* out = m_buffer.data() + m_nUsed;
  const int padding = std::min(width - count, static_cast<int>(NUMBER_ROOM) - count);
  for (int i = 0; i < padding; ++i) {
    *out++ = pad;
  }
  for (int i = count - 1; i >= 0; --i) {
    *out++ = reversed[i];
  }
  m_nUsed = static_cast<size_t>(out - m_buffer.data());
}

void COutputFile::WriteHex(uint32_t value, int width, char pad) {
  int count = 1;
  for (uint32_t rest = value >> 4; rest != 0; rest >>= 4) {
    ++count;
  }
  if (m_buffer.size() - m_nUsed < NUMBER_ROOM) {
    Flush();
  }
  char* out = m_buffer.data() + m_nUsed;
  for (int i = count; i < width && i < static_cast<int>(NUMBER_ROOM); ++i) {
    *out++ = pad;
  }
  for (int shift = (count - 1) * 4; shift >= 0; shift -= 4) {
    *out++ = HEX_DIGITS[(value >> shift) & 0xF];
  }
  m_nUsed = static_cast<size_t>(out - m_buffer.data());
}

void COutputFile::WriteDecimal(int32_t value, int width, char pad) {
  // Digits of the magnitude in unsigned arithmetic, so the most negative
  // value has one too; the minus sign goes before zero padding, as in printf.
  const bool negative = value < 0;
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (negative) {
    magnitude = 0u - magnitude;
  }
  char reversed[11];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative && pad == '0') {
    WriteChar('-');
    --width;
  } else if (negative) {
    reversed[count++] = '-';
  }
  WriteDigits(reversed, count, width, pad);
}

void COutputFile::Flush() {
  if (m_pFile != nullptr && m_nUsed > 0) {
    errno = 0;
    if (std::fwrite(m_buffer.data(), 1, m_nUsed, m_pFile) != m_nUsed) {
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
  return !m_bFailed;
}

void COutputFile::Abandon() {
  m_nUsed = 0;
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
}
