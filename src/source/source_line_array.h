// The run's ordered list of source line records.
#pragma once

#include <cstddef>
#include <deque>
#include <memory_resource>

#include "source/source_line.h"

namespace epromasm {

// A deque: the list grows without moving its records, so a large program
// never needs twice its memory while it grows. The texts of the records made
// for it are kept together in memory of its own, which is given back at once
// when the list goes: a program has a line allocation for each source line.
class CSourceLineArray {
 public:
  CSourceLineArray() = default;
  CSourceLineArray(const CSourceLineArray&) = delete;
  CSourceLineArray& operator=(const CSourceLineArray&) = delete;

  // Where records made to be stored here keep their texts.
  std::pmr::memory_resource* GetTextMemory() { return &m_textMemory; }

  // Appends the record at the end and returns its index.
  size_t Add(const CSourceLine& line) { return Add(CSourceLine(line)); }
  size_t Add(CSourceLine&& line) {
    m_lines.push_back(std::move(line));
    return m_lines.size() - 1;
  }
  size_t GetSize() const { return m_lines.size(); }
  CSourceLine& ElementAt(size_t i) { return m_lines[i]; }
  const CSourceLine& ElementAt(size_t i) const { return m_lines[i]; }

  auto begin() const { return m_lines.begin(); }
  auto end() const { return m_lines.end(); }

 private:
  std::pmr::monotonic_buffer_resource m_textMemory;  // outlives the records below
  std::deque<CSourceLine> m_lines;
};

}  // namespace epromasm
