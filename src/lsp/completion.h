// textDocument/completion: mnemonics and directives where a mnemonic may
// stand, labels where an operand may.
#pragma once

#include <string_view>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// The protocol's item kinds: a label of code, of a .BYTE line (the protocol
// has no kind for an array), of an .EQU; a mnemonic or directive.
inline constexpr int32_t LSP_COMPLETION_FUNCTION = 3;
inline constexpr int32_t LSP_COMPLETION_VARIABLE = 6;
inline constexpr int32_t LSP_COMPLETION_KEYWORD = 14;
inline constexpr int32_t LSP_COMPLETION_CONSTANT = 21;

// The directives, and the data lines' names, upper case like theirs.
struct CDirectiveItem {
  std::string_view m_strName;
  std::string_view m_strDetail;
};
inline constexpr CDirectiveItem LSP_DIRECTIVES[] = {
    {".ORG", "directive: the next line's address"},
    {".SIZE", "directive: the EPROM size, 8192 or 16384"},
    {".EQU", "data line: NAME: .EQU value"},
    {".BYTE", "data line: a byte for each value, separated by commas"},
    {".INCLUDE", "the lines of a file, assembled here: .INCLUDE \"NAME\""},
    {".INCBIN", "every byte of a file, as data here: .INCBIN \"NAME\""},
};

// The addressing types a mnemonic has, in the order of the table's rows:
// "Immediate, DirectPage, Indirect"; empty for an unknown mnemonic.
std::string ListMnemonicForms(std::string_view mnemonic);

// A CompletionList for the position; empty in a comment.
CJson CompleteAt(const CDocument& document, CPosition position);

}  // namespace epromasm
