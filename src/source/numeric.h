// Numeric literals of the source language.
#pragma once

#include <cstdint>
#include <string_view>

namespace epromasm {

// Value of a string of hexadecimal digits modulo 2^32, read as signed; 0 when
// any character is not a digit. `leadingZero` is always written: true when
// the text starts with '0'.
int32_t HexToInt(std::string_view text, bool& leadingZero);

// Whether the text is a number as the source language writes one: '$' and
// one or more hexadecimal digits (either case), or an optional '-' and one or
// more decimal digits. Nothing else, not even a blank, may stand in it.
bool IsNumber(std::string_view text);

// Leading white space, an optional sign, then decimal digits up to the first
// other character; 0 without digits. Saturates at the 32-bit signed limits.
int32_t DecimalToInt(std::string_view text);

// A number as the source writes one: '$' and hexadecimal digits (by
// HexToInt, which sets `leadingZero`), else decimal (by DecimalToInt).
int32_t NumberValue(std::string_view text, bool& leadingZero);
inline int32_t NumberValue(std::string_view text) {
  bool leadingZero = false;
  return NumberValue(text, leadingZero);
}

}  // namespace epromasm
