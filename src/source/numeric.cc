#include "source/numeric.h"

#include <algorithm>
#include <limits>

#include "source/characters.h"

namespace epromasm {

namespace {

// Digit value in the order the digit table lists them; -1 for anything else.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

int32_t HexToInt(std::string_view text, bool& leadingZero) {
  leadingZero = !text.empty() && text.front() == '0';
  // Unsigned arithmetic wraps: digits beyond the eighth from the right add
  // multiples of 2^32, which is exactly what the 32-bit result drops.
  uint32_t value = 0;
  for (char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) {
      return 0;
    }
    value = value * 16u + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

bool IsNumber(std::string_view text) {
  if (!text.empty() && text.front() == '$') {
    text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
  }
  if (!text.empty() && text.front() == '-') {
    text.remove_prefix(1);
  }
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int32_t DecimalToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude is kept one past the largest negative value, so the
  // saturation test below cannot overflow however many digits follow.
  constexpr int64_t LIMIT = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > LIMIT) {
      magnitude = LIMIT;
    }
  }
  if (negative) {
    return static_cast<int32_t>(-magnitude);
  }
  return magnitude >= LIMIT ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

int32_t NumberValue(std::string_view text, bool& leadingZero) {
  if (!text.empty() && text.front() == '$') {
    return HexToInt(text.substr(1), leadingZero);
  }
  leadingZero = false;
  return DecimalToInt(text);
}

}  // namespace epromasm
