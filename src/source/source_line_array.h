// The run's ordered list of source line records.
#pragma once

#include <cstdint>
#include <deque>

#include "source/source_line.h"

class CSourceLineArray {
 public:
  // Appends the record at the end and returns its index.
  int32_t Add(CSourceLine line);
  int32_t GetSize() const { return static_cast<int32_t>(m_lines.size()); }
  int32_t GetUpperBound() const { return GetSize() - 1; }
  CSourceLine& ElementAt(int32_t i) { return m_lines[i]; }
  const CSourceLine& ElementAt(int32_t i) const { return m_lines[i]; }

 private:
  // A deque grows without moving its records, so a large program never needs
  // twice its memory while the list grows.
  std::deque<CSourceLine> m_lines;
};
