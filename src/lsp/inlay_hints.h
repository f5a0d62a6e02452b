// textDocument/inlayHint: the live listing, each instruction line's address
// and code bytes at its end.
#pragma once

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// The hints of the stored lines from the range's first line to its last,
// both included, that hold an instruction, a .BYTE line or code.
CJson ListInlayHints(const CDocument& document, const CRange& range);

}  // namespace epromasm
