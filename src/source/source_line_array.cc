/*
 * Keeps messages and long code in side tables keyed by line index, while the fixed-size records
 * hold the flag and the length that tell a reader whether to look there. A setter here therefore
 * updates the record and its table together. Long code lies end to end in one byte vector, found
 * through its start and the record's length.
 */
#include "source/source_line_array.h"

#include <algorithm>

namespace epromasm {

void CSourceLineArray::SetMessage(size_t i, CMessage message, LineStatus status, CTextSpan span) {
  CLineMessage& stored = m_messages[static_cast<uint32_t>(i)];
  stored.m_message = std::move(message);
  stored.m_span = span;
  m_lines[i].SetStatus(status);
  m_lines[i].SetHasMessage();
}

const CLineMessage* CSourceLineArray::FindMessage(size_t i) const {
  const auto found = m_messages.find(static_cast<uint32_t>(i));
  return found == m_messages.end() ? nullptr : &found->second;
}

std::vector<size_t> CSourceLineArray::GetMessageLines() const {
  std::vector<size_t> lines;
  lines.reserve(m_messages.size());
  for (const auto& [line, message] : m_messages) {
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The start must exist, or at() throws. The span points into the shared vector, so appending
// another line's long code can invalidate it.
std::span<const uint8_t> CSourceLineArray::GetLongCode(size_t i) const {
  const size_t start = m_longCodeStart.at(static_cast<uint32_t>(i));
  return {m_byLongCode.data() + start, m_lines[i].GetLength()};
}

void CSourceLineArray::SetLongCode(size_t i, std::span<const uint8_t> code) {
  CSourceLine& line = m_lines[i];
  // Read before SetInlineCode overwrites it: a line going from 5 bytes to 4 reuses its place, one
  // going from 3 to 4 moves to the end.
  const size_t oldLength = line.GetLength();
  line.SetInlineCode(code, static_cast<uint32_t>(code.size()));
  // A line encoded again keeps its place when its new code fits there.
  const auto key = static_cast<uint32_t>(i);
  const auto found = m_longCodeStart.find(key);
  if (found != m_longCodeStart.end() && code.size() <= oldLength) {
    std::copy(code.begin(), code.end(),
              m_byLongCode.begin() + static_cast<ptrdiff_t>(found->second));
    return;
  }
  m_longCodeStart[key] = m_byLongCode.size();
  m_byLongCode.insert(m_byLongCode.end(), code.begin(), code.end());
}

void CSourceLineArray::SetCodeByte(size_t i, size_t offset, uint8_t byte) {
  CSourceLine& line = m_lines[i];
  // The record keeps the first bytes of a long line too; both are kept alike.
  if (offset < CSourceLine::INLINE_CODE) {
    line.SetInlineByte(offset, byte);
  }
  // For a five-byte line, offset 1 changes both copies, offset 4 the table alone.
  if (line.GetLength() > CSourceLine::INLINE_CODE) {
    m_byLongCode[m_longCodeStart.at(static_cast<uint32_t>(i)) + offset] = byte;
  }
}

}  // namespace epromasm
