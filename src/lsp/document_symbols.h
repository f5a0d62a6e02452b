// textDocument/documentSymbol: the labels, where they are defined, with the
// addresses they stand for.
#pragma once

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

inline constexpr int32_t LSP_SYMBOL_FUNCTION = 12;

// One DocumentSymbol per definition, in text order; a label defined twice
// has both, each with the address of its own line.
CJson ListDocumentSymbols(const CDocument& document);

}  // namespace epromasm
