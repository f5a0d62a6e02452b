#include "lsp/semantic_tokens.h"

#include <algorithm>

namespace epromasm {

namespace {

size_t EndOf(CTextSpan span) {
  return size_t{span.m_nStart} + span.m_nLength;
}

class CTokenList {
 public:
  CTokenList(const CDocument& document, std::vector<CSemanticToken>& tokens)
      : m_document(document), m_tokens(tokens) {}

  // A token of the assembler's line; one that a lone '\r' breaks in the
  // protocol's lines is a token on each.
  void Add(uint32_t line, size_t start, size_t end, TokenType type) {
    if (end <= start) {
      return;
    }
    const CRange range = m_document.MakeRange(line, start, end);
    for (uint32_t piece = range.m_start.m_nLine; piece <= range.m_end.m_nLine; ++piece) {
      const uint32_t from = piece == range.m_start.m_nLine ? range.m_start.m_nCharacter : 0;
      const uint32_t to = piece == range.m_end.m_nLine ? range.m_end.m_nCharacter
                                                       : m_document.GetProtocolLineLength(piece);
      if (to > from) {
        m_tokens.push_back(CSemanticToken{piece, from, to - from, type});
      }
    }
  }
  void Add(uint32_t line, CTextSpan span, TokenType type) {
    Add(line, span.m_nStart, EndOf(span), type);
  }

 private:
  const CDocument& m_document;
  std::vector<CSemanticToken>& m_tokens;
};

// One token of an argument, before the argument's tokens are put in order.
struct CPiece {
  size_t m_nStart = 0;
  size_t m_nEnd = 0;
  TokenType m_eType = TokenType::TOKEN_LABEL;
};

// The names a line uses, where a definition gives them a value: an
// undefined name is an error and gets no token.
void AddUses(std::vector<CPiece>& pieces, const CLabelSites& sites,
             std::pair<size_t, size_t> range) {
  for (size_t i = range.first; i < range.second; ++i) {
    const CLabelSite& site = sites.GetSites()[i];
    if (!site.m_bDefinition && site.m_nDefinition != CLabelSite::NO_DEFINITION) {
      pieces.push_back(CPiece{site.m_nStart, site.m_nEnd, TokenType::TOKEN_LABEL});
    }
  }
}

// Where the stored lines' records stand, moved on line by line.
struct CRecordCursor {
  size_t m_nNumber = 0;      // in the .BYTE number items
  size_t m_nExpression = 0;  // in the expressions
  std::vector<CPiece> m_pieces;
};

// The operators of the line's expressions.
void AddOperators(std::vector<CPiece>& pieces, const CLineSyntaxTable& syntax, size_t storedLine,
                  size_t& expression) {
  while (expression < syntax.m_expressions.size() &&
         syntax.m_expressions[expression].m_nLine < storedLine) {
    ++expression;
  }
  for (; expression < syntax.m_expressions.size() &&
         syntax.m_expressions[expression].m_nLine == storedLine;
       ++expression) {
    const CExpressionItem& item = syntax.m_expressions[expression];
    for (uint32_t i = 0; i < item.m_nOperatorCount; ++i) {
      const CTextSpan span = syntax.m_operators[item.m_nFirstOperator + i];
      pieces.push_back(CPiece{span.m_nStart, EndOf(span), TokenType::TOKEN_OPERATOR});
    }
  }
}

// One stored line: its label, its mnemonic (an unknown one gets no token),
// its argument's names, numbers and operators in text order, its comment.
// `cursor` is moved past the line's records.
void AddStoredLine(CTokenList& list, const CDocument& document, size_t index,
                   CRecordCursor& cursor) {
  const CAnalysis& analysis = document.GetAnalysis();
  const CLineSyntax& syntax = analysis.m_syntax.m_lines[index];
  const auto line = static_cast<uint32_t>(analysis.m_lines.ElementAt(index).GetSourceLine() - 1);
  const CLabelSites& sites = document.GetLabelSites();
  std::pair<size_t, size_t> range = sites.FindLineSites(index);
  // The line's definition comes first: its label.
  if (range.first < range.second && sites.GetSites()[range.first].m_bDefinition) {
    const CLabelSite& definition = sites.GetSites()[range.first];
    list.Add(line, definition.m_nStart, definition.m_nEnd, TokenType::TOKEN_LABEL);
    ++range.first;
  }
  switch (syntax.m_eMnemonic) {
    case MnemonicKind::MNEMONIC_INSTRUCTION:
      list.Add(line, syntax.m_spanMnemonic, TokenType::TOKEN_MNEMONIC);
      break;
    case MnemonicKind::MNEMONIC_EQU:
    case MnemonicKind::MNEMONIC_BYTE:
      // Upper case like the directives', and shown as theirs.
      list.Add(line, syntax.m_spanMnemonic, TokenType::TOKEN_DIRECTIVE);
      break;
    case MnemonicKind::MNEMONIC_INCLUDE:
    case MnemonicKind::MNEMONIC_INCBIN:
      list.Add(line, syntax.m_spanMnemonic, TokenType::TOKEN_DIRECTIVE);
      // The name in its quotes; an argument of another form is an error.
      if (const std::string_view argument = syntax.m_spanArgument.Of(analysis.GetLineText(index));
          argument.size() >= 3 && argument.front() == '"' && argument.back() == '"') {
        list.Add(line, syntax.m_spanArgument, TokenType::TOKEN_STRING);
      }
      break;
    case MnemonicKind::MNEMONIC_NONE:
    case MnemonicKind::MNEMONIC_UNKNOWN:
      break;
  }
  std::vector<CPiece>& pieces = cursor.m_pieces;
  pieces.clear();
  AddUses(pieces, sites, range);
  if (syntax.m_eMnemonic == MnemonicKind::MNEMONIC_BYTE) {
    const std::vector<CNumberItem>& numbers = analysis.m_syntax.m_numberItems;
    // Past the items of another file's lines.
    while (cursor.m_nNumber < numbers.size() && numbers[cursor.m_nNumber].m_nLine < index) {
      ++cursor.m_nNumber;
    }
    for (; cursor.m_nNumber < numbers.size() && numbers[cursor.m_nNumber].m_nLine == index;
         ++cursor.m_nNumber) {
      const CTextSpan span = numbers[cursor.m_nNumber].m_span;
      pieces.push_back(CPiece{span.m_nStart, EndOf(span), TokenType::TOKEN_NUMBER});
    }
  } else if (range.first == range.second && syntax.m_bNumberArgument) {
    pieces.push_back(CPiece{syntax.m_spanArgument.m_nStart, EndOf(syntax.m_spanArgument),
                            TokenType::TOKEN_NUMBER});
  }
  AddOperators(pieces, analysis.m_syntax, index, cursor.m_nExpression);
  // Most lines hold one token or none: put in order only when there are more.
  if (pieces.size() > 1) {
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const CPiece& a, const CPiece& b) { return a.m_nStart < b.m_nStart; });
  }
  for (const CPiece& piece : pieces) {
    list.Add(line, piece.m_nStart, piece.m_nEnd, piece.m_eType);
  }
  list.Add(line, syntax.m_nCommentStart, analysis.GetLineText(index).size(),
           TokenType::TOKEN_COMMENT);
}

// The name, its value when it is a number, or the names and operators of
// an expression, and a comment after them.
void AddDirectiveLine(CTokenList& list, const CDocument& document, const CDirectiveEvent& event,
                      std::vector<CPiece>& pieces) {
  const CAnalysis& analysis = document.GetAnalysis();
  const std::string_view text = analysis.GetText(event.m_text);
  const auto line = static_cast<uint32_t>(event.m_nSourceLine - 1);
  list.Add(line, event.m_spanName, TokenType::TOKEN_DIRECTIVE);
  const std::pair<size_t, size_t> named =
      document.GetLabelSites().FindDirectiveSites(line, document.GetVisit());
  pieces.clear();
  AddUses(pieces, document.GetLabelSites(), named);
  for (const CTextSpan span : event.m_operators) {
    pieces.push_back(CPiece{span.m_nStart, EndOf(span), TokenType::TOKEN_OPERATOR});
  }
  if (named.first == named.second && event.m_operators.empty() && event.m_spanValue.m_nLength > 0 &&
      event.m_error.IsEmpty()) {
    pieces.push_back(
        CPiece{event.m_spanValue.m_nStart, EndOf(event.m_spanValue), TokenType::TOKEN_NUMBER});
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const CPiece& a, const CPiece& b) { return a.m_nStart < b.m_nStart; });
  for (const CPiece& piece : pieces) {
    list.Add(line, piece.m_nStart, piece.m_nEnd, piece.m_eType);
  }
  const size_t after = std::max(EndOf(event.m_spanName), EndOf(event.m_spanValue));
  const size_t comment = text.find(';', after);
  if (comment != std::string_view::npos) {
    list.Add(line, comment, text.size(), TokenType::TOKEN_COMMENT);
  }
}

}  // namespace

std::vector<CSemanticToken> FindSemanticTokens(const CDocument& document) {
  const CAnalysis& analysis = document.GetAnalysis();
  std::vector<CSemanticToken> tokens;
  CTokenList list(document, tokens);
  // Directive lines and stored lines merged in the order the first pass
  // met them; of a program of several files, the document's own alone.
  const bool oneFile = document.GetProgram()->IsSingleFile();
  const std::vector<uint32_t>* own =
      oneFile ? nullptr : &document.GetProgram()->GetLinesOfVisit(document.GetVisit());
  const size_t count = oneFile ? analysis.m_lines.GetSize() : own->size();
  const std::vector<CDirectiveEvent>& directives = analysis.m_directives;
  CRecordCursor cursor;
  const auto addIfOwn = [&](const CDirectiveEvent& event) {
    if (document.IsOwnVisit(event.m_nVisit)) {
      AddDirectiveLine(list, document, event, cursor.m_pieces);
    }
  };
  size_t directive = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t index = oneFile ? i : (*own)[i];
    for (; directive < directives.size() && directives[directive].m_nBeforeLine <= index;
         ++directive) {
      addIfOwn(directives[directive]);
    }
    AddStoredLine(list, document, index, cursor);
  }
  for (; directive < directives.size(); ++directive) {
    addIfOwn(directives[directive]);
  }
  return tokens;
}

CJson EncodeSemanticTokens(const std::vector<CSemanticToken>& tokens) {
  std::vector<uint32_t> data;
  data.reserve(tokens.size() * 5);
  uint32_t line = 0;
  uint32_t start = 0;
  for (const CSemanticToken& token : tokens) {
    const uint32_t deltaLine = token.m_nLine - line;
    data.push_back(deltaLine);
    data.push_back(deltaLine == 0 ? token.m_nStart - start : token.m_nStart);
    data.push_back(token.m_nLength);
    data.push_back(static_cast<uint32_t>(token.m_eType));
    // The protocol's fifth integer holds the modifier bits; none are set.
    data.push_back(0);
    line = token.m_nLine;
    start = token.m_nStart;
  }
  return {{"data", std::move(data)}};
}

}  // namespace epromasm
