#include "source/tokenizer.h"

#include <array>
#include <cstdint>

#include "common/messages.h"
#include "source/characters.h"

namespace epromasm {

namespace {

// A character test as a table: one load per character where the test's
// compares cost a branch each, and every character of a line's tokens is
// tested.
using FCharTest = bool (*)(char);

constexpr std::array<bool, 256> TableOf(FCharTest test) {
  std::array<bool, 256> table{};
  for (size_t c = 0; c < table.size(); ++c) {
    table[c] = test(static_cast<char>(c));
  }
  return table;
}

constexpr std::array<bool, 256> BLANKS = TableOf(IsBlank);
constexpr std::array<bool, 256> WHITE_SPACE = TableOf(IsWhiteSpace);
// Where a token may end: a blank, or a character that can follow a line of
// the source text (its newline, the '\r' of a CRLF, the text's final NUL).
constexpr std::array<bool, 256> TOKEN_ENDS =
    TableOf([](char c) { return IsBlank(c) || c == '\n' || c == '\r' || c == '\0'; });

bool In(const std::array<bool, 256>& table, char c) {
  return table[static_cast<uint8_t>(c)];
}

CTextSpan SpanOf(const char* text, const char* start, const char* end) {
  return CTextSpan{static_cast<uint32_t>(start - text), static_cast<uint32_t>(end - start)};
}

// A token with a trailing colon is a label out of place: an error, and not
// kept, so the next token is read as if this one had been accepted.
void TakeToken(CLineFields& fields, const char* text, const char* start, const char* end,
               ParseState place, CTextSpan& field) {
  if (end[-1] == ':') {
    fields.m_eStatus = LineStatus::LINE_ERROR;
    fields.m_eErrorPlace = place;
    fields.m_spanError = SpanOf(text, start, end);
  } else {
    field = SpanOf(text, start, end);
  }
}

// The two scans of a line. A line whose end is followed by a character of
// TOKEN_ENDS needs no test of the end on every step (TERMINATED): the scans
// stop there at the latest, and only the rare characters of TOKEN_ENDS
// inside the line cost a second look.
template <bool TERMINATED>
const char* SkipBlanks(const char* p, const char* end) {
  if constexpr (TERMINATED) {
    while (In(BLANKS, *p)) {
      ++p;
    }
  } else {
    while (p != end && In(BLANKS, *p)) {
      ++p;
    }
  }
  return p;
}

template <bool TERMINATED>
const char* SkipToken(const char* p, const char* end) {
  if constexpr (TERMINATED) {
    for (;;) {
      while (!In(TOKEN_ENDS, *p)) {
        ++p;
      }
      if (p == end || In(BLANKS, *p)) {
        return p;
      }
      ++p;  // a '\n', '\r' or NUL inside the line is part of the token
    }
  } else {
    while (p != end && !In(BLANKS, *p)) {
      ++p;
    }
    return p;
  }
}

template <bool TERMINATED>
CLineFields Tokenize(std::string_view text) {
  CLineFields fields;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p != end && In(WHITE_SPACE, *p)) {
    ++p;
  }
  fields.m_spanLine = SpanOf(begin, p, end);

  ParseState state = ParseState::PARSE_LABEL;
  while (state != ParseState::PARSE_DONE) {
    p = SkipBlanks<TERMINATED>(p, end);
    if (p == end) {
      break;
    }
    // A comment runs to the end of the line, its ';' included.
    if (*p == ';') {
      fields.m_spanComment = SpanOf(begin, p, end);
      state = ParseState::PARSE_DONE;
      break;
    }
    const char* const start = p;
    p = SkipToken<TERMINATED>(p, end);
    switch (state) {
      case ParseState::PARSE_LABEL:
        if (p[-1] == ':') {
          fields.m_bHasLabel = true;
          fields.m_spanLabel = SpanOf(begin, start, p - 1);
          state = ParseState::PARSE_MNEMONIC;
          break;
        }
        [[fallthrough]];  // no colon: the line has no label, this is its mnemonic
      case ParseState::PARSE_MNEMONIC:
        TakeToken(fields, begin, start, p, ParseState::PARSE_MNEMONIC, fields.m_spanMnemonic);
        state = ParseState::PARSE_ARGUMENT;
        break;
      case ParseState::PARSE_ARGUMENT:
        TakeToken(fields, begin, start, p, ParseState::PARSE_ARGUMENT, fields.m_spanArgument);
        state = ParseState::PARSE_COMMENT;
        break;
      case ParseState::PARSE_COMMENT:
        // A fourth token is no comment's start: the comment is what follows it.
        fields.m_spanComment = SpanOf(begin, p, end);
        state = ParseState::PARSE_DONE;
        break;
      case ParseState::PARSE_DONE:
        break;
    }
  }
  fields.m_eState = state;
  return fields;
}

}  // namespace

CLineFields TokenizeLine(std::string_view text) {
  return Tokenize<false>(text);
}

// Every line of a program passes here.
CLineFields TokenizeSourceLine(std::string_view line) {
  return Tokenize<true>(line);
}

CMessage TokenErrorMessage(const CLineFields& fields, std::string_view text) {
  switch (fields.m_eErrorPlace) {
    case ParseState::PARSE_MNEMONIC:
      return TrailingColonMessage("Mnemonic", fields.m_spanError.Of(text));
    case ParseState::PARSE_ARGUMENT:
      return TrailingColonMessage("Argument", fields.m_spanError.Of(text));
    default:
      return {};
  }
}

}  // namespace epromasm
