#include "driver/source_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {
constexpr size_t READ_CHUNK = 1 << 20;
}

CSourceReader::~CSourceReader() {
  if (m_pFile != nullptr) {
    std::fclose(m_pFile);
  }
}

bool CSourceReader::Open(const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) {
    return false;
  }
  m_pFile = std::fopen(name.c_str(), "r");
  if (m_pFile == nullptr) {
    return false;
  }
  m_buffer.resize(READ_CHUNK);
  return true;
}

bool CSourceReader::Fill() {
  if (m_pFile == nullptr) {
    return false;
  }
  m_nPos = 0;
  m_nEnd = std::fread(m_buffer.data(), 1, m_buffer.size(), m_pFile);
  return m_nEnd > 0;
}

bool CSourceReader::ReadLine(std::string& line) {
  if (m_nPos == m_nEnd && !Fill()) {
    return false;
  }
  line.clear();
  // Keep one character beyond the capacity: a carriage return there may
  // still turn out to be the line end.
  size_t physicalLength = 0;
  char last = '\0';
  for (;;) {
    if (m_nPos == m_nEnd && !Fill()) {
      break;  // a last line without newline
    }
    const char* start = m_buffer.data() + m_nPos;
    const size_t available = m_nEnd - m_nPos;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    const size_t count = newline ? static_cast<size_t>(newline - start) : available;
    if (line.size() <= LINE_CAPACITY) {
      line.append(start, std::min(count, LINE_CAPACITY + 1 - line.size()));
    }
    if (count > 0) {
      last = start[count - 1];
    }
    physicalLength += count;
    m_nPos += count;
    if (newline != nullptr) {
      ++m_nPos;
      break;
    }
  }
  ++m_nLineNumber;
  if (physicalLength > 0 && last == '\r') {
    --physicalLength;
  }
  line.resize(std::min(physicalLength, LINE_CAPACITY));
  return true;
}
