// A listing written into memory: the writing side of COutputFile (Write,
// WriteChar, Claim and Commit, WriteHex, WriteDecimal) onto a string, so
// that one writer serves a file and a string alike.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "common/hex.h"

namespace epromasm {

class CStringSink {
 public:
  CStringSink() = default;
  // Claim refuses more than `claimLimit` bytes at once, as a file's buffer of
  // that size does, and the writer takes the path it takes for a file then.
  explicit CStringSink(size_t claimLimit) : m_nClaimLimit(claimLimit) {}

  void Write(std::string_view text) { m_str.append(text); }
  void WriteChar(char c) { m_str.push_back(c); }
  // Room for `size` bytes at the end of the text; Commit says how many of
  // them were written, and must come before any other write.
  char* Claim(size_t size) {
    if (size > m_nClaimLimit) {
      return nullptr;
    }
    m_nClaimStart = m_str.size();
    m_str.resize(m_nClaimStart + size);
    return m_str.data() + m_nClaimStart;
  }
  void Commit(size_t written) { m_str.resize(m_nClaimStart + written); }

  // The number fields of COutputFile; a width below 0 is none.
  void WriteHex(uint32_t value, int width, char pad) {
    const size_t field = static_cast<size_t>(std::max(width, 0));
    AppendHex(m_str, value, field, pad);
  }
  void WriteDecimal(int64_t value, int width = 0, char pad = ' ') {
    const size_t field = static_cast<size_t>(std::max(width, 0));
    AppendDecimal(m_str, value, field, pad);
  }

  const std::string& GetText() const { return m_str; }
  std::string TakeText() { return std::exchange(m_str, std::string()); }

 private:
  std::string m_str;
  size_t m_nClaimStart = 0;
  size_t m_nClaimLimit = std::numeric_limits<size_t>::max();
};

}  // namespace epromasm
