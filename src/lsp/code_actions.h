// textDocument/codeAction: quick fixes of the commonest mistakes.
#pragma once

#include <string>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// Quick fixes for the diagnostics on the range's lines: `add #0`, `sub #0`
// and `ldj #0` become `#$00`, the two-byte form their warning names; an
// unknown mnemonic becomes one of the nearest mnemonics, an undefined name
// one of the nearest defined names (by edit distance, case aside; at most
// three, nearest first). `quickFixWanted` false (the client asked only for
// other kinds) gives none.
CJson ListCodeActions(const CDocument& document, const std::string& uri, const CRange& range,
                      bool quickFixWanted);

}  // namespace epromasm
