// textDocument/completion: mnemonics and directives where a mnemonic may
// stand, labels where an operand may.
#pragma once

#include <string_view>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

inline constexpr int32_t LSP_COMPLETION_FUNCTION = 3;
inline constexpr int32_t LSP_COMPLETION_KEYWORD = 14;

// The directives offered; .EQU and .BYTE are joining the language.
inline constexpr std::string_view LSP_DIRECTIVE_NAMES[] = {".ORG", ".SIZE", ".EQU", ".BYTE"};

// The addressing types a mnemonic has, in the order of the table's rows:
// "Immediate, DirectPage, Indirect"; empty for an unknown mnemonic.
std::string ListMnemonicForms(std::string_view mnemonic);

// A CompletionList for the position; empty in a comment.
CJson CompleteAt(const CDocument& document, CPosition position);

}  // namespace epromasm
