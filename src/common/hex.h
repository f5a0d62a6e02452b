// Number fields as printf writes them, without printf: hexadecimal for the
// listing, the map, the messages, the disassembly and the editor, decimal
// for the listing's and the map's counts. The writers compose into a
// character buffer and return how many characters they wrote; every row of a
// listing has several of them, so they are inline and take digits two at a
// time from a table.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace epromasm {

enum class HexCase {
  HEX_LOWER,  // the listing and the map: "1f"
  HEX_UPPER,  // messages and the disassembly: "1F"
};

// The most digits a 32-bit value has in hexadecimal, and the most characters
// a 64-bit value takes in decimal, its sign included.
inline constexpr size_t HEX_DIGITS_MAX = 8;
inline constexpr size_t DECIMAL_CHARS_MAX = 20;

namespace hex_detail {

using CPairTable = std::array<std::array<char, 2>, 256>;

constexpr CPairTable MakeHexPairs(const char* digits) {
  CPairTable pairs{};
  for (size_t byte = 0; byte < pairs.size(); ++byte) {
    pairs[byte] = {digits[byte >> 4], digits[byte & 0xF]};
  }
  return pairs;
}

constexpr std::array<std::array<char, 2>, 100> MakeDecimalPairs() {
  std::array<std::array<char, 2>, 100> pairs{};
  for (size_t n = 0; n < pairs.size(); ++n) {
    pairs[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  }
  return pairs;
}

// Indexed by HexCase.
inline constexpr std::array<const char*, 2> HEX_DIGITS = {"0123456789abcdef", "0123456789ABCDEF"};
// Every byte as its two digits, in either case.
inline constexpr std::array<CPairTable, 2> HEX_PAIRS = {MakeHexPairs(HEX_DIGITS[0]),
                                                        MakeHexPairs(HEX_DIGITS[1])};
// 0 to 99 as two digits each.
inline constexpr std::array<std::array<char, 2>, 100> DECIMAL_PAIRS = MakeDecimalPairs();

}  // namespace hex_detail

// The two digits of the low byte of `byte`.
[[gnu::always_inline]] inline void PutHexPair(char* out, uint32_t byte,
                                              HexCase letters = HexCase::HEX_LOWER) {
  std::memcpy(out, hex_detail::HEX_PAIRS[static_cast<size_t>(letters)][byte & 0xFF].data(), 2);
}

// How many hexadecimal digits `value` has: 1 for 0.
inline size_t HexDigitCount(uint32_t value) {
  return std::max<size_t>(1, (static_cast<size_t>(std::bit_width(value)) + 3) / 4);
}

// printf's "%0*x" for pad '0' and "%*x" for pad ' ': at least `width`
// characters, max(width, HEX_DIGITS_MAX) at most. A field of an even width
// of at most eight digits that holds the value, as every address and code
// byte of a listing does, is written in pairs alone, and laid out as the
// path taken; with a constant width the test folds away where the writer is
// inlined.
[[gnu::always_inline]] inline size_t PutHex(char* out, uint32_t value, size_t width = 0,
                                            char pad = '0', HexCase letters = HexCase::HEX_LOWER) {
  if (pad == '0' && width != 0 && width % 2 == 0 && width <= HEX_DIGITS_MAX &&
      (width == HEX_DIGITS_MAX || (value >> (4 * width)) == 0)) [[likely]] {
    for (size_t pair = 0; pair < width / 2; ++pair) {
      PutHexPair(out + width - 2 - 2 * pair, value >> (8 * pair), letters);
    }
    return width;
  }
  const size_t digits = HexDigitCount(value);
  const size_t size = std::max(width, digits);
  std::memset(out, pad, size - digits);
  const char* const table = hex_detail::HEX_DIGITS[static_cast<size_t>(letters)];
  for (size_t i = 0; i < digits; ++i) {
    out[size - 1 - i] = table[(value >> (4 * i)) & 0xF];
  }
  return size;
}

// How many decimal digits `value` has: 1 for 0.
inline size_t DecimalDigitCount(uint64_t value) {
  size_t count = 1;
  for (; value >= 10; value /= 10) {
    ++count;
  }
  return count;
}

// printf's "%*d" for pad ' ' and "%0*d" for pad '0': at least `width`
// characters, max(width, DECIMAL_CHARS_MAX) at most. The sign goes after
// blanks and before zeros, as printf puts it.
inline size_t PutDecimal(char* out, int64_t value, size_t width = 0, char pad = ' ') {
  const bool negative = value < 0;
  // In unsigned arithmetic, so that the most negative value has a magnitude.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const size_t digits = DecimalDigitCount(magnitude);
  const size_t size = std::max(width, digits + (negative ? 1 : 0));
  // A few characters when any: a loop costs less than a call of memset.
  for (size_t i = 0; i + digits < size; ++i) {
    out[i] = pad;
  }
  if (negative) {
    out[pad == '0' ? 0 : size - digits - 1] = '-';
  }
  char* end = out + size;
  for (; magnitude >= 100; magnitude /= 100) {
    end -= 2;
    std::memcpy(end, hex_detail::DECIMAL_PAIRS[magnitude % 100].data(), 2);
  }
  if (magnitude >= 10) {
    std::memcpy(end - 2, hex_detail::DECIMAL_PAIRS[magnitude].data(), 2);
  } else {
    end[-1] = static_cast<char>('0' + magnitude);
  }
  return size;
}

// The writers onto the end of a string.
inline void AppendHex(std::string& text, uint32_t value, size_t width = 0, char pad = '0',
                      HexCase letters = HexCase::HEX_LOWER) {
  const size_t start = text.size();
  text.resize(start + std::max(width, HEX_DIGITS_MAX));
  text.resize(start + PutHex(text.data() + start, value, width, pad, letters));
}

inline void AppendDecimal(std::string& text, int64_t value, size_t width = 0, char pad = ' ') {
  const size_t start = text.size();
  text.resize(start + std::max(width, DECIMAL_CHARS_MAX));
  text.resize(start + PutDecimal(text.data() + start, value, width, pad));
}

// The hexadecimal field as a string of its own.
inline std::string FormatHex(uint32_t value, size_t width = 0, char pad = '0',
                             HexCase letters = HexCase::HEX_LOWER) {
  std::string text;
  AppendHex(text, value, width, pad, letters);
  return text;
}

}  // namespace epromasm
