// The encoder: from a mnemonic and its argument to code bytes, as a function
// of them and of the labels known so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "encoder/instruction_table.h"
#include "source/line_status.h"
#include "symbols/ref_kind.h"

namespace epromasm {

// The address of a defined label, or nothing for a name no definition has
// reached (yet).
using CLabelLookup = std::function<std::optional<int32_t>(std::string_view name)>;

// The use of a label that an encoding made; the caller records it.
struct CLabelUse {
  std::string_view m_strName;  // a piece of the argument the encoder was given
  RefKind m_eKind;
};

// What encoding one instruction gave.
struct CEncoding {
  std::array<uint8_t, 2> m_byCode = {};
  size_t m_nLength = 0;
  LineStatus m_eStatus = LineStatus::LINE_OK;
  std::string m_strMessage;      // an error or a warning; empty when there is none
  bool m_bKnownMnemonic = true;  // false: the message says that no row has the mnemonic
  std::optional<CLabelUse> m_use;
};

// The code bytes of a table row with an operand value; `longForm` asks for
// the two-byte form where a row has one.
CEncoding EmitCode(const InstructionEntry& entry, int32_t value, bool longForm);

// Which encoding of a line this is: in the first pass a label that is not
// defined yet may still be defined further down; in the forward pass every
// definition is known.
enum class EncodingPass {
  PASS_FIRST,
  PASS_FORWARD,
};

// Encodes an instruction: finds its row, evaluates the operand (a label from
// `labels`, or a number) and emits the code. An empty mnemonic gives nothing.
CEncoding Assemble(std::string_view mnemonic, std::string_view argument, const CLabelLookup& labels,
                   EncodingPass pass);

}  // namespace epromasm
