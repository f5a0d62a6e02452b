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
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace epromasm
