// textDocument/semanticTokens/full: the fields of every line, from the
// tokenizer the assembler splits lines with and the analysis's records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// The legend's token types, by their index in it.
enum class TokenType : uint32_t {
  TOKEN_LABEL = 0,      // "function"
  TOKEN_MNEMONIC = 1,   // "keyword"
  TOKEN_NUMBER = 2,     // "number"
  TOKEN_COMMENT = 3,    // "comment"
  TOKEN_DIRECTIVE = 4,  // "macro"
  TOKEN_OPERATOR = 5,   // "operator": of an expression, its parentheses and its '*'
  TOKEN_STRING = 6,     // "string": the quoted file name of .INCLUDE and .INCBIN
};
// New types go at the end: a client may keep the indices of an earlier legend.
inline constexpr std::string_view LSP_TOKEN_TYPE_NAMES[] = {
    "function", "keyword", "number", "comment", "macro", "operator", "string"};

// One token in protocol units.
struct CSemanticToken {
  uint32_t m_nLine = 0;
  uint32_t m_nStart = 0;  // UTF-16 units
  uint32_t m_nLength = 0;
  TokenType m_eType = TokenType::TOKEN_LABEL;
};

// Every token of the document, in text order.
std::vector<CSemanticToken> FindSemanticTokens(const CDocument& document);
// The protocol's relative encoding: five integers a token.
CJson EncodeSemanticTokens(const std::vector<CSemanticToken>& tokens);

}  // namespace epromasm
