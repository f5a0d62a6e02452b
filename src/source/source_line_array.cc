#include "source/source_line_array.h"

#include <utility>

int32_t CSourceLineArray::Add(CSourceLine&& line) {
  if (m_chunks.empty() || m_chunks.back().size() == static_cast<size_t>(CHUNK_SIZE)) {
    m_chunks.emplace_back();
    m_chunks.back().reserve(CHUNK_SIZE);
  }
  m_chunks.back().push_back(std::move(line));
  return m_nSize++;
}
