// The run's ordered list of source line records, with the side tables of
// what few lines have: a message, or more code bytes than a record holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/messages.h"
#include "source/source_line.h"
#include "source/text_span.h"

namespace epromasm {

// A line's message and the bytes of the line it is about.
struct CLineMessage {
  CMessage m_message;
  CTextSpan m_span;
};

class CSourceLineArray {
 public:
  // Room for `count` records without moving them again: the line list of a
  // large program would otherwise need twice its memory while it grows.
  void Reserve(size_t count) { m_lines.reserve(count); }

  // Appends a record made in place and returns its index: every line of a
  // program is added, and a record built elsewhere and copied in costs a
  // stall on every one.
  size_t Add(CTextRange text, int32_t address, int32_t sourceLine) {
    m_lines.emplace_back(text, address, sourceLine);
    return m_lines.size() - 1;
  }
  size_t GetSize() const { return m_lines.size(); }
  const CSourceLine& ElementAt(size_t i) const { return m_lines[i]; }

  auto begin() const { return m_lines.begin(); }
  auto end() const { return m_lines.end(); }

  // Replaces the line's message and status; a later message always wins.
  void SetMessage(size_t i, CMessage message, LineStatus status, CTextSpan span);
  // The line's message; nothing when it has none.
  const CLineMessage* GetMessage(size_t i) const {
    return m_lines[i].HasMessage() ? FindMessage(i) : nullptr;
  }
  // The lines that have a message, in line order: few, in most programs.
  std::vector<size_t> GetMessageLines() const;

  // The line's code bytes, as many as it has.
  std::span<const uint8_t> GetCode(size_t i) const {
    const CSourceLine& line = m_lines[i];
    return line.GetLength() <= CSourceLine::INLINE_CODE ? line.GetInlineCode() : GetLongCode(i);
  }
  void SetCode(size_t i, std::span<const uint8_t> code) {
    if (code.size() <= CSourceLine::INLINE_CODE) {
      m_lines[i].SetInlineCode(code, static_cast<uint32_t>(code.size()));
      return;
    }
    SetLongCode(i, code);
  }
  // Replaces one byte of the line's code, in place; `offset` is below its
  // length. (A .BYTE item encoded again changes its own byte only.)
  void SetCodeByte(size_t i, size_t offset, uint8_t byte);

 private:
  const CLineMessage* FindMessage(size_t i) const;
  std::span<const uint8_t> GetLongCode(size_t i) const;
  void SetLongCode(size_t i, std::span<const uint8_t> code);

  std::vector<CSourceLine> m_lines;
  std::unordered_map<uint32_t, CLineMessage> m_messages;
  // The code of lines longer than a record holds: where each starts in
  // m_byLongCode.
  std::unordered_map<uint32_t, size_t> m_longCodeStart;
  std::vector<uint8_t> m_byLongCode;
};

}  // namespace epromasm
