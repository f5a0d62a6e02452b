// The run's ordered list of source line records.
#pragma once

#include <cstdint>
#include <vector>

#include "source/source_line.h"

class CSourceLineArray {
 public:
  // Appends the record at the end and returns its index.
  int32_t Add(const CSourceLine& line) { return Add(CSourceLine(line)); }
  int32_t Add(CSourceLine&& line);
  int32_t GetSize() const { return m_nSize; }
  int32_t GetUpperBound() const { return m_nSize - 1; }
  CSourceLine& ElementAt(int32_t i) { return m_chunks[i / CHUNK_SIZE][i % CHUNK_SIZE]; }
  const CSourceLine& ElementAt(int32_t i) const { return m_chunks[i / CHUNK_SIZE][i % CHUNK_SIZE]; }

 private:
  // Records live in chunks of fixed capacity: the list grows without moving
  // them, so a large program never needs twice its memory while it grows.
  static constexpr int32_t CHUNK_SIZE = 4096;

  std::vector<std::vector<CSourceLine>> m_chunks;
  int32_t m_nSize = 0;
};
