// The parsing constructor: splits a line into label, mnemonic, argument and
// comment, defines the label, then has the line encoded.
#include <string>

#include "source/source_line.h"
#include "symbols/label_table.h"

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

CSourceLine::CSourceLine(std::string_view text, CLabelTable& labels, int32_t lineIndex,
                         int32_t address, int32_t origin)
    : m_strText(text.substr(0, TEXT_CAPACITY)), m_nAddress(address), m_nOrigin(origin) {
  Scan(labels, address, origin);
  Assemble(labels, lineIndex, address);
}

void CSourceLine::Scan(CLabelTable& labels, int32_t address, int32_t origin) {
  m_nStatus = LINE_OK;
  m_nState = PARSE_LABEL;

  const std::string_view text = m_strText.View();
  size_t start = 0;
  while (start < text.size() && IsWhiteSpace(text[start])) {
    ++start;
  }
  const std::string_view line = text.substr(start);
  m_strLine = SpanOf(line);

  size_t p = 0;
  while (p < line.size() && m_nState != PARSE_DONE) {
    if (IsSeparator(line[p])) {
      ++p;
      continue;
    }
    std::string_view token;
    bool hasColon = false;
    if (line[p] == ';') {
      m_nState = PARSE_COMMENT;
    } else {
      size_t end = p;
      while (end < line.size() && !IsSeparator(line[end])) {
        ++end;
      }
      token = line.substr(p, end - p);
      p = end;
      hasColon = token.back() == ':';
      if (!hasColon && m_nState == PARSE_LABEL) {
        m_nState = PARSE_MNEMONIC;
      }
    }

    switch (m_nState) {
      case PARSE_LABEL:
        m_strLabel = SpanOf(token.substr(0, token.size() - 1));
        DefineLabel(labels, address, origin);
        m_nState = PARSE_MNEMONIC;
        break;
      case PARSE_MNEMONIC:
        TakeToken(token, hasColon, "Mnemonic", m_strMnemonic);
        m_nState = PARSE_ARGUMENT;
        break;
      case PARSE_ARGUMENT:
        TakeToken(token, hasColon, "Argument", m_strArgument);
        m_nState = PARSE_COMMENT;
        break;
      case PARSE_COMMENT:
        m_strComment = SpanOf(line.substr(p));
        m_nState = PARSE_DONE;
        break;
      default:
        break;
    }
  }
}

// A token with a trailing colon is a label out of place: an error, and not
// stored, so the next token is read as if this one had been accepted.
void CSourceLine::TakeToken(std::string_view token, bool hasColon, std::string_view place,
                            CTextSpan& field) {
  if (hasColon) {
    SetError("CSourceLine::CSourceLine: **SyntaxError: Expected " + std::string(place) + ": " +
                 std::string(token) + " contains a trailing colon.",
             LINE_ERROR);
  } else {
    field = SpanOf(token);
  }
}

void CSourceLine::DefineLabel(CLabelTable& labels, int32_t address, int32_t origin) {
  const int32_t value = origin != -1 ? origin : address;
  const std::string_view name = GetLabel();
  const int32_t index = labels.FindLabel(name);
  if (index == -1) {
    labels.AddLabel(name, value);
    return;
  }
  // A name known only from earlier uses is being defined for the first time;
  // a name defined before would silently move, so say so.
  if (labels.ElementAt(index).IsDefined()) {
    SetError("CSourceLine::CSourceLine: **Warning: Label " + std::string(name) +
                 " is defined more than once; this definition replaces its address.",
             LINE_OK);
  }
  labels.SetLabelAddressAt(index, value);
}
