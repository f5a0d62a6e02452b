// The two kinds of white space of the source language.
#pragma once

namespace epromasm {

// Within a line only blanks and tabs separate tokens.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Where leading white space is skipped: blanks, tabs and the other
// white-space characters of the C locale.
constexpr bool IsWhiteSpace(char c) {
  return IsBlank(c) || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace epromasm
