// textDocument/documentSymbol: the labels, where they are defined, with the
// addresses (or .EQU values) they stand for.
#pragma once

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

inline constexpr int32_t LSP_SYMBOL_FUNCTION = 12;

// One DocumentSymbol per definition, in text order, with what the label
// stands for as the label report prints it; a label defined twice has both,
// each with the address the later one gave it.
CJson ListDocumentSymbols(const CDocument& document);

}  // namespace epromasm
