// textDocument/documentSymbol: the labels, where they are defined, with the
// addresses (or .EQU values) they stand for.
#pragma once

#include <string>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// The protocol's symbol kinds: a label of code, of a .BYTE line, of an .EQU.
inline constexpr int32_t LSP_SYMBOL_FUNCTION = 12;
inline constexpr int32_t LSP_SYMBOL_CONSTANT = 14;
inline constexpr int32_t LSP_SYMBOL_ARRAY = 18;

// What a definition set: the address as the label report prints it,
// "000004", or for an .EQU its value, ".EQU $0064 (100)".
std::string DescribeDefinition(const CLabelDefinition& definition);

// One DocumentSymbol per definition, in text order, each with the address
// or value it set (a label defined twice has two).
CJson ListDocumentSymbols(const CDocument& document);

}  // namespace epromasm
