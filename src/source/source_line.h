// The record that carries one stored source line through the whole run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "source/line_status.h"

namespace epromasm {

// A piece of the run's source text, as an offset and a length, so that a
// record holds a line of any length without holding its characters.
struct CTextRange {
  uint32_t m_nOffset = 0;
  uint32_t m_nLength = 0;
};

// Compact: a program has one of these per line, and most lines have no
// message and at most two code bytes. Messages and longer code live in the
// side tables of the line list (CSourceLineArray).
class CSourceLine {
 public:
  static constexpr size_t INLINE_CODE = 2;  // every instruction has one or two bytes

  CSourceLine() = default;
  CSourceLine(CTextRange text, int32_t address, int32_t sourceLine)
      : m_nAddress(address), m_nSourceLine(sourceLine), m_text(text) {}

  // Where the first pass placed the line, and its line number in the file.
  int32_t GetAddress() const { return m_nAddress; }
  int32_t GetSourceLine() const { return m_nSourceLine; }
  CTextRange GetTextRange() const { return m_text; }

  LineStatus GetStatus() const { return static_cast<LineStatus>(m_nStatus); }
  void SetStatus(LineStatus status) { m_nStatus = static_cast<uint8_t>(status); }
  // Whether the line list holds a message for the line.
  bool HasMessage() const { return m_bHasMessage; }
  void SetHasMessage() { m_bHasMessage = true; }

  size_t GetLength() const { return m_nCodeLength; }
  // The inline bytes; a line of more than INLINE_CODE bytes keeps them in
  // the line list instead.
  std::span<const uint8_t> GetInlineCode() const {
    return {m_byCode.data(), m_nCodeLength < INLINE_CODE ? m_nCodeLength : INLINE_CODE};
  }
  void SetInlineCode(std::span<const uint8_t> code, uint32_t length) {
    static_assert(INLINE_CODE == 2, "the inline bytes are set one by one");
    m_byCode = {code.size() > 0 ? code[0] : uint8_t{0}, code.size() > 1 ? code[1] : uint8_t{0}};
    m_nCodeLength = length;
  }
  // One of the inline bytes; `offset` is below INLINE_CODE and the length.
  void SetInlineByte(size_t offset, uint8_t byte) { m_byCode[offset] = byte; }

 private:
  int32_t m_nAddress = 0;
  int32_t m_nSourceLine = 0;
  CTextRange m_text;
  uint32_t m_nCodeLength = 0;
  std::array<uint8_t, INLINE_CODE> m_byCode{};
  uint8_t m_nStatus = static_cast<uint8_t>(LineStatus::LINE_OK);
  bool m_bHasMessage = false;
};

static_assert(sizeof(CSourceLine) == 24, "a stored line costs 24 bytes");

}  // namespace epromasm
