#include "driver/output_file.h"

#include <algorithm>
#include <charconv>

namespace epromasm {

namespace {
constexpr size_t MINIMUM_BUFFER = 64;
}  // namespace

COutputFile::~COutputFile() {
  Close();
}

bool COutputFile::Open(const std::string& name, const char* mode, size_t bufferSize) {
  m_pFile = std::fopen(name.c_str(), mode);
  m_bFailed = false;
  m_nUsed = 0;
  m_buffer.resize(std::max(bufferSize, MINIMUM_BUFFER));
  return m_pFile != nullptr;
}

void COutputFile::WriteLarge(std::string_view text) {
  Flush();
  if (text.size() <= m_buffer.size()) {
    std::memcpy(m_buffer.data(), text.data(), text.size());
    m_nUsed = text.size();
  } else if (m_pFile != nullptr &&
             std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size()) {
    m_bFailed = true;
  }
}

void COutputFile::WritePadded(std::string_view digits, int width, char pad) {
  for (int i = static_cast<int>(digits.size()); i < width; ++i) {
    WriteChar(pad);
  }
  Write(digits);
}

void COutputFile::WriteHex(uint32_t value, int width, char pad) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  WritePadded(std::string_view(digits, static_cast<size_t>(end - digits)), width, pad);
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
    if (std::fwrite(m_buffer.data(), 1, m_nUsed, m_pFile) != m_nUsed) {
      m_bFailed = true;
    }
  }
  m_nUsed = 0;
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
  m_nUsed = 0;
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
}

}  // namespace epromasm
