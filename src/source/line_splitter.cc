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

// One counting pass rather than a search per line: blocks short enough for
// a byte to count their newlines, which compilers turn into vector compares
// and adds of bytes.
size_t CLineSplitter::CountLines(std::string_view text) {
  constexpr size_t BLOCK = 240;  // at most 255 newlines, and whole vectors of 16
  size_t count = 1;
  for (size_t start = 0; start < text.size(); start += BLOCK) {
    const size_t end = std::min(text.size(), start + BLOCK);
    uint8_t newlines = 0;
    for (size_t i = start; i < end; ++i) {
      newlines = static_cast<uint8_t>(newlines + (text[i] == '\n' ? 1 : 0));
    }
    count += newlines;
  }
  return count;
}

}  // namespace epromasm
