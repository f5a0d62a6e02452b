// Numeric literals of the source language.
#pragma once

#include <cstdint>
#include <string_view>

namespace epromasm {

// Whether the text is a number as the source language writes one: '$' and
// one or more hexadecimal digits (either case), or an optional '-' and one or
// more decimal digits. Nothing else, not even a blank, may stand in it.
bool IsNumber(std::string_view text);

// The value of a hexadecimal digit of either case; -1 for any other
// character.
int HexDigitValue(char c);

// How a text reads as a number of the source language.
enum class NumberForm : uint8_t {
  NUMBER_OK,         // a number that fits in 32 bits
  NUMBER_MALFORMED,  // no number at all (IsNumber is false)
  NUMBER_TOO_LARGE,  // a number, but more than 32 bits hold
};

// The value first and the flags after it, in eight bytes: the compilers
// then return it in one register rather than through memory.
struct CNumber {
  int32_t m_nValue = 0;  // when it fits; 0 otherwise
  NumberForm m_eForm = NumberForm::NUMBER_MALFORMED;
  bool m_bLeadingZero = false;  // '$' and a first digit 0: the long form
};

// The number as the language takes it, in one scan: '$' and at most eight
// hexadecimal digits after its leading zeros (read as a 32-bit pattern, so
// $FFFFFFFF is -1), or an optional '-' and decimal digits from -2147483648
// to 2147483647. A longer one is refused rather than cut, so that no value
// is burnt that the source did not say.
CNumber ReadNumber(std::string_view text);

}  // namespace epromasm
