// The kinds of characters the source language tells apart.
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

// The letters a name must hold one of: ASCII only.
constexpr bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace epromasm
