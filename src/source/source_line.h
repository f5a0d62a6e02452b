// The record that carries one stored source line through the whole run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>

#include "source/line_status.h"
#include "source/tokenizer.h"

namespace epromasm {

class CSourceLine {
 public:
  static constexpr size_t CODE_CAPACITY = 2;  // every instruction has one or two bytes

  CSourceLine() = default;
  // Keeps the line (cut to LINE_CAPACITY characters) with its fields, and the
  // tokenizer's message when a token was misplaced. The text is held in
  // `memory`; a copy holds its own in the default memory.
  explicit CSourceLine(std::string_view text,
                       std::pmr::memory_resource* memory = std::pmr::get_default_resource());

  std::string_view GetText() const { return m_strText; }
  bool HasLabel() const { return m_bHasLabel; }
  std::string_view GetLabel() const { return m_spanLabel.Of(m_strText); }
  std::string_view GetMnemonic() const { return m_spanMnemonic.Of(m_strText); }
  std::string_view GetArgument() const { return m_spanArgument.Of(m_strText); }

  const std::string& GetError() const { return m_strError; }
  LineStatus GetStatus() const { return m_eStatus; }
  // Replaces the line's message; a later message always wins.
  void SetError(std::string_view text, LineStatus status) {
    m_strError = text;
    m_eStatus = status;
  }

  // The code bytes, as many as the instruction has.
  std::span<const uint8_t> GetCode() const { return {m_byCode.data(), m_nLength}; }
  size_t GetLength() const { return m_nLength; }
  void SetCode(const std::array<uint8_t, CODE_CAPACITY>& code, size_t length) {
    m_byCode = code;
    m_nLength = static_cast<uint8_t>(length < CODE_CAPACITY ? length : CODE_CAPACITY);
  }

  // Where the first pass placed the line, and its line number in the file.
  int32_t GetAddress() const { return m_nAddress; }
  int32_t GetSourceLine() const { return m_nSourceLine; }
  void Place(int32_t address, int32_t sourceLine) {
    m_nAddress = address;
    m_nSourceLine = sourceLine;
  }

 private:
  std::pmr::string m_strText;  // the line exactly as read
  CTextSpan m_spanLabel;
  CTextSpan m_spanMnemonic;
  CTextSpan m_spanArgument;
  bool m_bHasLabel = false;
  uint8_t m_nLength = 0;
  std::array<uint8_t, CODE_CAPACITY> m_byCode{};
  LineStatus m_eStatus = LineStatus::LINE_OK;
  std::string m_strError;  // error or warning text; empty when none
  int32_t m_nAddress = 0;
  int32_t m_nSourceLine = 0;
};

}  // namespace epromasm
