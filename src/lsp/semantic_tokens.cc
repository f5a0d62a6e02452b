/*
 * Turns an analysed document into semantic tokens and encodes them for the protocol.
 * FindSemanticTokens walks the stored lines and merges in the directive records and label sites
 * with two cursors that only move forward, so all three must be ordered by line. Columns are
 * offsets into the line's text until CTokenList converts them to UTF-16 units. Tokens must be
 * added from left to right within a line, because EncodeSemanticTokens subtracts each position
 * from the next.
 */
#include "lsp/semantic_tokens.h"

#include <algorithm>

#include "encoder/data_lines.h"
#include "source/characters.h"
#include "source/numeric.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

// Holds references to the document and the token vector, so both must outlive it.
class CTokenList {
 public:
  CTokenList(const CDocument& document, std::vector<CSemanticToken>& tokens)
      : m_document(document), m_tokens(tokens) {}

  void Add(uint32_t line, size_t start, size_t end, TokenType type) {
    // Callers may pass the span of an absent field, or a comment start at the end of the text;
    // both are dropped here.
    if (end <= start) {
      return;
    }
    // The length is taken after conversion, not from the offsets: the label "été" spans 5 bytes
    // but gets length 3.
    const CRange range = m_document.MakeRange(line, start, end);
    m_tokens.push_back(CSemanticToken{line, range.m_start.m_nCharacter,
                                      range.m_end.m_nCharacter - range.m_start.m_nCharacter, type});
  }

 private:
  const CDocument& m_document;
  std::vector<CSemanticToken>& m_tokens;
};

size_t EndOf(CTextSpan span) {
  return size_t{span.m_nStart} + span.m_nLength;
}

// The comment is all that follows the last field read; the tokenizer's own
// comment span starts after a second word past the argument.
size_t CommentStart(std::string_view text, const CLineFields& fields) {
  // Takes the furthest end of the fields, then skips blanks. In "start:  clr  ; go" the colon ends
  // at 6 and clr at 11, so the comment starts at 13. On a line with no fields the search begins at
  // the line span itself.
  size_t start = fields.m_spanLine.m_nStart;
  if (fields.m_bHasLabel) {
    start = std::max(start, EndOf(fields.m_spanLabel) + 1);  // and its colon
  }
  for (const CTextSpan span : {fields.m_spanMnemonic, fields.m_spanArgument, fields.m_spanError}) {
    if (span.m_nLength > 0) {
      start = std::max(start, EndOf(span));
    }
  }
  while (start < text.size() && IsBlank(text[start])) {
    ++start;
  }
  return start;
}

bool IsNumberArgument(std::string_view argument) {
  // One leading '#' is dropped, so "#5" and "5" both pass.
  return IsNumber(argument.starts_with('#') ? argument.substr(1) : argument);
}

// A .BYTE line's items, separated by commas: the names the label sites
// hold, and the numbers.
void AddByteItems(CTokenList& list, uint32_t line, std::string_view text, CTextSpan argument,
                  const std::vector<const CLabelSite*>& uses) {
  const size_t end = EndOf(argument);
  // A last item without a comma ends at `end`, and start then becomes end + 1, which stops the
  // loop. For "1,N,zz,$G" starting at column 7 the items start at 7, 9, 11 and 14; $G is neither a
  // label site nor a number and gets no token.
  for (size_t start = argument.m_nStart; start <= end;) {
    const size_t comma = std::min(text.find(',', start), end);
    const auto named = std::find_if(uses.begin(), uses.end(), [start](const CLabelSite* use) {
      return use->m_nStart == start;
    });
    if (named != uses.end()) {
      list.Add(line, start, comma, TokenType::TOKEN_LABEL);
    } else if (IsNumber(text.substr(start, comma - start))) {
      list.Add(line, start, comma, TokenType::TOKEN_NUMBER);
    }
    start = comma + 1;
  }
}

// The argument: the label it uses, or its number; each item of a .BYTE line.
void AddArgument(CTokenList& list, uint32_t line, std::string_view text, const CLineFields& fields,
                 const std::vector<const CLabelSite*>& uses) {
  const std::string_view argument = fields.m_spanArgument.Of(text);
  // .BYTE comes first because it can use several labels, whereas the next branch marks only the
  // first use. That branch takes the site's own columns, so in "#start" the '#' stays outside the
  // token; a number's token includes it.
  if (DataLineOf(fields.m_spanMnemonic.Of(text)) == DataLine::DATA_BYTE) {
    AddByteItems(list, line, text, fields.m_spanArgument, uses);
  } else if (!uses.empty()) {
    list.Add(line, uses.front()->m_nStart, uses.front()->m_nEnd, TokenType::TOKEN_LABEL);
  } else if (!argument.empty() && IsNumberArgument(argument)) {
    list.Add(line, fields.m_spanArgument.m_nStart, EndOf(fields.m_spanArgument),
             TokenType::TOKEN_NUMBER);
  }
}

// `site` starts at the line's first label site, if it has one; it is moved
// past the line's sites. The names of the data lines, upper case like the
// directives', are shown as theirs.
void AddStoredLine(CTokenList& list, const CDocument& document, size_t index,
                   const std::vector<CLabelSite>& sites, size_t& site) {
  const CAnalysis& analysis = document.GetAnalysis();
  const std::string_view text = analysis.GetLineText(index);
  // Source lines count from 1, token and site lines from 0.
  const auto line = static_cast<uint32_t>(analysis.m_lines.ElementAt(index).GetSourceLine() - 1);
  const CLineFields fields = TokenizeLine(text);
  std::vector<const CLabelSite*> uses;
  // Definitions are passed over but not collected: the label field below already gives them a
  // token, and a second one would overlap it.
  for (; site < sites.size() && sites[site].m_nLine == line; ++site) {
    if (!sites[site].m_bDefinition) {
      uses.push_back(&sites[site]);
    }
  }
  if (fields.m_bHasLabel) {
    list.Add(line, fields.m_spanLabel.m_nStart, EndOf(fields.m_spanLabel), TokenType::TOKEN_LABEL);
  }
  const bool data = DataLineOf(fields.m_spanMnemonic.Of(text)) != DataLine::DATA_NONE;
  list.Add(line, fields.m_spanMnemonic.m_nStart, EndOf(fields.m_spanMnemonic),
           data ? TokenType::TOKEN_DIRECTIVE : TokenType::TOKEN_MNEMONIC);
  AddArgument(list, line, text, fields, uses);
  // In any other parse state the rest of the line gets no comment token.
  if (fields.m_eState == ParseState::PARSE_DONE) {
    list.Add(line, CommentStart(text, fields), text.size(), TokenType::TOKEN_COMMENT);
  }
}

// The name, its value when it is a number, and a comment after them.
void AddDirectiveLine(CTokenList& list, const CAnalysis& analysis, const CDirectiveEvent& event) {
  const std::string_view text = analysis.GetText(event.m_text);
  const auto line = static_cast<uint32_t>(event.m_nSourceLine - 1);
  list.Add(line, event.m_spanName.m_nStart, EndOf(event.m_spanName), TokenType::TOKEN_DIRECTIVE);
  const std::string_view value = event.m_spanValue.Of(text);
  if (!value.empty() && IsNumber(value)) {
    list.Add(line, event.m_spanValue.m_nStart, EndOf(event.m_spanValue), TokenType::TOKEN_NUMBER);
  }
  // Searching from behind both fields gives, for a tab and ".ORG $10 ; top", name end 5, value end
  // 9 and the comment at 10.
  const size_t after = std::max(EndOf(event.m_spanName), EndOf(event.m_spanValue));
  const size_t comment = text.find(';', after);
  if (comment != std::string_view::npos) {
    list.Add(line, comment, text.size(), TokenType::TOKEN_COMMENT);
  }
}

}  // namespace

std::vector<CSemanticToken> FindSemanticTokens(const CDocument& document) {
  const CAnalysis& analysis = document.GetAnalysis();
  const std::vector<CLabelSite>& sites = document.GetLabelSites().GetSites();
  std::vector<CSemanticToken> tokens;
  CTokenList list(document, tokens);
  // Directive lines and stored lines are each in text order: merged by line.
  size_t directive = 0;
  size_t site = 0;
  for (size_t index = 0; index < analysis.m_lines.GetSize(); ++index) {
    const int32_t sourceLine = analysis.m_lines.ElementAt(index).GetSourceLine();
    // Directives on earlier lines go first, which keeps the output in line order.
    for (; directive < analysis.m_directives.size() &&
           analysis.m_directives[directive].m_nSourceLine < sourceLine;
         ++directive) {
      AddDirectiveLine(list, analysis, analysis.m_directives[directive]);
    }
    // Skips sites on lines that were not stored. Without this the cursor would stick at such a
    // site, and no later line would match its labels.
    while (site < sites.size() && sites[site].m_nLine + 1 < static_cast<uint32_t>(sourceLine)) {
      ++site;
    }
    AddStoredLine(list, document, index, sites, site);
  }
  // Directives after the last stored line, or all of them when no line is stored.
  for (; directive < analysis.m_directives.size(); ++directive) {
    AddDirectiveLine(list, analysis, analysis.m_directives[directive]);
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
