// The line tokenizer: splits one source line into label, mnemonic, argument
// and comment, and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/messages.h"
#include "source/line_status.h"
#include "source/text_span.h"

namespace epromasm {

// Where the scan of a line stood.
enum class ParseState : int32_t {
  PARSE_LABEL = 0,     // the next token may be a label or the mnemonic
  PARSE_MNEMONIC = 1,  // the next token is the mnemonic
  PARSE_ARGUMENT = 2,  // the next token is the argument
  PARSE_COMMENT = 3,   // the comment starts here
  PARSE_DONE = 5,      // nothing more is read
};

// The fields of one line, as pieces of the text that was split.
struct CLineFields {
  CTextSpan m_spanLine;  // the text without its leading white space
  bool m_bHasLabel = false;
  CTextSpan m_spanLabel;  // the label's name, without its colon
  CTextSpan m_spanMnemonic;
  CTextSpan m_spanArgument;
  CTextSpan m_spanComment;
  ParseState m_eState = ParseState::PARSE_LABEL;  // where the scan ended
  LineStatus m_eStatus = LineStatus::LINE_OK;     // LINE_ERROR for a misplaced token
  // The last misplaced token: where it stood, and its span. Its message is
  // made on demand (TokenErrorMessage), so that a line's fields hold no
  // string: every line is split.
  ParseState m_eErrorPlace = ParseState::PARSE_LABEL;  // PARSE_LABEL: no token misplaced
  CTextSpan m_spanError;
};

// Splits a line of any length.
CLineFields TokenizeLine(std::string_view text);
// The same for a line of a source text, whose end is followed by its
// newline, the '\r' of a CRLF or the text's terminating NUL (the character
// there is read): the scans need no test of the end on every character.
CLineFields TokenizeSourceLine(std::string_view line);

// The message of the last misplaced token of `text`, split into `fields`;
// empty when none was.
CMessage TokenErrorMessage(const CLineFields& fields, std::string_view text);

}  // namespace epromasm
