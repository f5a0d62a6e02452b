// Hexadecimal digits, as the listing, the messages, the map and the
// disassembly write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace epromasm {

enum class HexCase {
  HEX_LOWER,  // the listing and the map: "1f"
  HEX_UPPER,  // messages and the disassembly: "1F"
};

// The digits of `value` without leading zeros ("0" for 0), written into
// `buffer`; the view is into it.
inline std::string_view HexDigits(uint32_t value, std::array<char, 8>& buffer,
                                  HexCase letters = HexCase::HEX_LOWER) {
  const std::string_view digits =
      letters == HexCase::HEX_LOWER ? "0123456789abcdef" : "0123456789ABCDEF";
  size_t count = 1;
  while (count < buffer.size() && (value >> (4 * count)) != 0) {
    ++count;
  }
  for (size_t i = 0; i < count; ++i) {
    buffer[count - 1 - i] = digits[(value >> (4 * i)) & 0xF];
  }
  return std::string_view(buffer.data(), count);
}

// At least `width` characters, padded on the left with `pad`: printf's
// "%0*x" for pad '0', "%*x" for pad ' '.
inline std::string FormatHex(uint32_t value, size_t width = 0, char pad = '0',
                             HexCase letters = HexCase::HEX_LOWER) {
  std::array<char, 8> buffer{};
  const std::string_view digits = HexDigits(value, buffer, letters);
  std::string text(width > digits.size() ? width - digits.size() : 0, pad);
  return text.append(digits);
}

}  // namespace epromasm
