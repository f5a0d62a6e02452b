#include "source/line_splitter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace epromasm {

bool CLineSplitter::Next(std::string_view& line) {
  if (m_nPos >= m_strText.size()) {
    return false;
  }
  const char* start = m_strText.data() + m_nPos;
  const size_t available = m_strText.size() - m_nPos;
  const void* newline = std::memchr(start, '\n', available);
  size_t length = available;
  if (newline != nullptr) {
    length = static_cast<size_t>(static_cast<const char*>(newline) - start);
    m_nPos += length + 1;
  } else {
    m_nPos = m_strText.size();
  }
  if (length > 0 && start[length - 1] == '\r') {
    --length;
  }
  ++m_nLineNumber;
  line = std::string_view(start, length);
  return true;
}

size_t CLineSplitter::CountLines(std::string_view text) {
  size_t count = 1;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (const void* newline = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
    at = static_cast<const char*>(newline) + 1;
    ++count;
  }
  return count;
}

}  // namespace epromasm
