// The byte forms: a table row and an operand value to code bytes, with the
// range rules of immediate values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/messages.h"
#include "encoder/instruction_table.h"
#include "source/line_status.h"
#include "symbols/ref_kind.h"

namespace epromasm {

// The use of a label that an encoding made; the caller records it. The row
// and the form are what the forward pass needs to emit the bytes again from
// the label's final address.
struct CLabelUse {
  std::string_view m_strName;  // a piece of the argument the encoder was given
  RefKind m_eKind;
  uint8_t m_nRow = 0;  // index of the row in INSTRUCTION_TABLE
  bool m_bLongForm = false;
};

// What encoding one instruction gave.
struct CEncoding {
  std::array<uint8_t, 2> m_byCode = {};
  size_t m_nLength = 0;
  LineStatus m_eStatus = LineStatus::LINE_OK;
  CMessage m_message;            // an error or a warning; empty when there is none
  bool m_bKnownMnemonic = true;  // false: the message says that no row has the mnemonic
  // The operand is an expression: nothing else is set but the row found for
  // it, its index in INSTRUCTION_TABLE, that EncodeExpression then takes.
  bool m_bExpression = false;
  // The operand is an expression that the first pass's lookup read in one
  // pass (CFirstPassLookup): the code is set, and the names are the lookup's.
  bool m_bReadExpression = false;
  uint8_t m_nExpressionRow = 0;
  std::optional<CLabelUse> m_use;
};

// The code bytes of a table row with an operand value; `longForm` asks for
// the two-byte form where a row has one.
CEncoding EmitCode(const InstructionEntry& entry, int32_t value, bool longForm);
// The same into `encoding`, a fresh one (no code, no message): an encoder
// that builds its result in place moves no message.
void EmitCodeInto(CEncoding& encoding, const InstructionEntry& entry, int32_t value, bool longForm);

}  // namespace epromasm
