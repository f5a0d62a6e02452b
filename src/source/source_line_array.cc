#include "source/source_line_array.h"

#include <utility>

int32_t CSourceLineArray::Add(CSourceLine line) {
  m_lines.push_back(std::move(line));
  return GetUpperBound();
}
