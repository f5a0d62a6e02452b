// The run's ordered list of source line records.
#pragma once

#include <cstddef>
#include <deque>

#include "source/source_line.h"

namespace epromasm {

// A deque: the list grows without moving its records, so a large program
// never needs twice its memory while it grows.
class CSourceLineArray {
 public:
  // Appends the record at the end and returns its index.
  size_t Add(CSourceLine line) {
    m_lines.push_back(std::move(line));
    return m_lines.size() - 1;
  }
  size_t GetSize() const { return m_lines.size(); }
  CSourceLine& ElementAt(size_t i) { return m_lines[i]; }
  const CSourceLine& ElementAt(size_t i) const { return m_lines[i]; }

  auto begin() const { return m_lines.begin(); }
  auto end() const { return m_lines.end(); }

 private:
  std::deque<CSourceLine> m_lines;
};

}  // namespace epromasm
