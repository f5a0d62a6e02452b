#include "source/tokenizer.h"

#include "common/messages.h"
#include "source/characters.h"

namespace epromasm {

namespace {

CTextSpan SpanOf(std::string_view text, std::string_view piece) {
  return CTextSpan{static_cast<uint32_t>(piece.data() - text.data()),
                   static_cast<uint32_t>(piece.size())};
}

// A token with a trailing colon is a label out of place: an error, and not
// kept, so the next token is read as if this one had been accepted.
void TakeToken(CLineFields& fields, std::string_view text, std::string_view token, bool hasColon,
               std::string_view place, CTextSpan& field) {
  if (hasColon) {
    fields.m_strError = TrailingColonMessage(place, token);
    fields.m_eStatus = LineStatus::LINE_ERROR;
    fields.m_spanError = SpanOf(text, token);
  } else {
    field = SpanOf(text, token);
  }
}

}  // namespace

CLineFields TokenizeLine(std::string_view text) {
  CLineFields fields;
  size_t start = 0;
  while (start < text.size() && IsWhiteSpace(text[start])) {
    ++start;
  }
  const std::string_view line = text.substr(start);
  fields.m_spanLine = SpanOf(text, line);

  ParseState& state = fields.m_eState;
  size_t p = 0;
  while (p < line.size() && state != ParseState::PARSE_DONE) {
    if (IsBlank(line[p])) {
      ++p;
      continue;
    }
    std::string_view token;
    bool hasColon = false;
    if (line[p] == ';') {
      state = ParseState::PARSE_COMMENT;
    } else {
      size_t end = p;
      while (end < line.size() && !IsBlank(line[end])) {
        ++end;
      }
      token = line.substr(p, end - p);
      p = end;
      hasColon = token.back() == ':';
      if (!hasColon && state == ParseState::PARSE_LABEL) {
        state = ParseState::PARSE_MNEMONIC;
      }
    }

    switch (state) {
      case ParseState::PARSE_LABEL:
        fields.m_bHasLabel = true;
        fields.m_spanLabel = SpanOf(text, token.substr(0, token.size() - 1));
        state = ParseState::PARSE_MNEMONIC;
        break;
      case ParseState::PARSE_MNEMONIC:
        TakeToken(fields, text, token, hasColon, "Mnemonic", fields.m_spanMnemonic);
        state = ParseState::PARSE_ARGUMENT;
        break;
      case ParseState::PARSE_ARGUMENT:
        TakeToken(fields, text, token, hasColon, "Argument", fields.m_spanArgument);
        state = ParseState::PARSE_COMMENT;
        break;
      case ParseState::PARSE_COMMENT:
        fields.m_spanComment = SpanOf(text, line.substr(p));
        state = ParseState::PARSE_DONE;
        break;
      case ParseState::PARSE_DONE:
        break;
    }
  }
  return fields;
}

}  // namespace epromasm
