// The encoder: from a mnemonic and its argument to code bytes, as a function
// of them and of the labels known so far.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "encoder/emit_code.h"
#include "encoder/instruction_table.h"

namespace epromasm {

// The address of a defined label, or nothing for a name no definition has
// reached (yet).
using CLabelLookup = std::function<std::optional<int32_t>(std::string_view name)>;

// Which encoding of a line this is: in the first pass a label that is not
// defined yet may still be defined further down; in the forward pass every
// definition is known.
enum class EncodingPass {
  PASS_FIRST,
  PASS_FORWARD,
};

// Whether an operand that no defined label has is still a name, to be
// defined further down: it holds a letter, and neither starts with '$' (a
// number) nor holds a bracket (an indirect operand).
bool LooksLikeLabel(std::string_view text);

// The row an instruction is encoded with: its mnemonic's row of the
// addressing type its argument's form asks for; nothing for an unknown
// mnemonic or a type the mnemonic does not have.
const InstructionEntry* FindRowFor(std::string_view mnemonic, std::string_view argument);

// Encodes an instruction: finds its row, evaluates the operand (a label from
// `labels`, or a number) and emits the code. An empty mnemonic gives nothing.
CEncoding Assemble(std::string_view mnemonic, std::string_view argument, const CLabelLookup& labels,
                   EncodingPass pass);

}  // namespace epromasm
