// textDocument/hover: what an instruction assembles to, what a label stands for.
#pragma once

#include <span>
#include <string>

#include "encoder/instruction_table.h"
#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// The hover of a label's definition or use, or of an instruction's or a
// data line's mnemonic or argument; null elsewhere.
CJson FindHover(const CDocument& document, CPosition position);

// How an instruction's row made its code, for the hover's second line:
// "two-byte address form".
std::string DescribeForm(const InstructionEntry& row, std::span<const uint8_t> code);

}  // namespace epromasm
