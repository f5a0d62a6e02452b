#include "driver/output_file.h"

namespace {
constexpr size_t FLUSH_SIZE = 1 << 20;
}

COutputFile::~COutputFile() {
  Close();
}

bool COutputFile::Open(const std::string& name, const char* mode) {
  m_pFile = std::fopen(name.c_str(), mode);
  m_bFailed = false;
  m_strBuffer.clear();
  return m_pFile != nullptr;
}

void COutputFile::Write(std::string_view text) {
  m_strBuffer.append(text);
  if (m_strBuffer.size() >= FLUSH_SIZE) {
    Flush();
  }
}

void COutputFile::WriteChar(char c) {
  m_strBuffer.push_back(c);
  if (m_strBuffer.size() >= FLUSH_SIZE) {
    Flush();
  }
}

void COutputFile::WritePadded(const char* digits, int count, int width, char pad) {
  for (int i = count; i < width; ++i) {
    m_strBuffer.push_back(pad);
  }
  m_strBuffer.append(digits, static_cast<size_t>(count));
  if (m_strBuffer.size() >= FLUSH_SIZE) {
    Flush();
  }
}

void COutputFile::WriteHex(uint32_t value, int width, char pad) {
  char digits[8];
  int count = 0;
  char reversed[8];
  do {
    reversed[count++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int i = 0; i < count; ++i) {
    digits[i] = reversed[count - 1 - i];
  }
  WritePadded(digits, count, width, pad);
}

void COutputFile::WriteDecimal(int32_t value, int width, char pad) {
  // Digits of the magnitude, in unsigned arithmetic so the most negative
  // value has one too; a minus sign goes before zero padding, as printf does.
  uint32_t magnitude = static_cast<uint32_t>(value);
  const bool negative = value < 0;
  if (negative) {
    magnitude = 0u - magnitude;
  }
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char digits[11];
  int length = 0;
  if (negative && pad == '0') {
    m_strBuffer.push_back('-');
    --width;
  } else if (negative) {
    digits[length++] = '-';
  }
  while (count > 0) {
    digits[length++] = reversed[--count];
  }
  WritePadded(digits, length, width, pad);
}

void COutputFile::Flush() {
  if (m_pFile != nullptr && !m_strBuffer.empty()) {
    if (std::fwrite(m_strBuffer.data(), 1, m_strBuffer.size(), m_pFile) != m_strBuffer.size()) {
      m_bFailed = true;
    }
  }
  m_strBuffer.clear();
}

bool COutputFile::Close() {
  if (m_pFile == nullptr) {
    return !m_bFailed;
  }
  Flush();
  if (std::fflush(m_pFile) != 0 || std::ferror(m_pFile) != 0) {
    m_bFailed = true;
  }
  if (std::fclose(m_pFile) != 0) {
    m_bFailed = true;
  }
  m_pFile = nullptr;
  return !m_bFailed;
}

void COutputFile::Abandon() {
  m_strBuffer.clear();
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
}
