#include "source/numeric.h"

#include <algorithm>
#include <array>
#include <limits>

namespace epromasm {

namespace {

constexpr int8_t NOT_A_DIGIT = -1;

// Every character's value as a hexadecimal digit, NOT_A_DIGIT for the
// others: one load per character where a chain of ranges would branch on
// each, and every numeric operand is read.
constexpr std::array<int8_t, 256> HEX_DIGIT_VALUES = [] {
  std::array<int8_t, 256> values{};
  values.fill(NOT_A_DIGIT);
  for (int digit = 0; digit < 10; ++digit) {
    values[static_cast<size_t>('0' + digit)] = static_cast<int8_t>(digit);
  }
  for (int digit = 10; digit < 16; ++digit) {
    values[static_cast<size_t>('a' + digit - 10)] = static_cast<int8_t>(digit);
    values[static_cast<size_t>('A' + digit - 10)] = static_cast<int8_t>(digit);
  }
  return values;
}();

}  // namespace

int HexDigitValue(char c) {
  return HEX_DIGIT_VALUES[static_cast<uint8_t>(c)];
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

// Over pointers, the digits' values from a table: every numeric operand of
// a program is read here.
CNumber ReadNumber(std::string_view text) {
  CNumber number;
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p != end && *p == '$') {
    ++p;
    if (p == end) {
      return number;
    }
    const bool leadingZero = *p == '0';
    while (p != end && *p == '0') {  // leading zeros are digits that count for nothing
      ++p;
    }
    const auto significant = static_cast<size_t>(end - p);
    uint32_t value = 0;
    for (; p != end; ++p) {
      const int digit = HexDigitValue(*p);
      if (digit < 0) {
        return number;
      }
      value = value * 16u + static_cast<uint32_t>(digit);
    }
    number.m_bLeadingZero = leadingZero;
    if (significant > 2 * sizeof(uint32_t)) {
      number.m_eForm = NumberForm::NUMBER_TOO_LARGE;
      return number;
    }
    number.m_eForm = NumberForm::NUMBER_OK;
    number.m_nValue = static_cast<int32_t>(value);
    return number;
  }
  const bool negative = p != end && *p == '-';
  if (negative) {
    ++p;
  }
  if (p == end) {
    return number;
  }
  // One past the largest magnitude either sign takes, so that the test
  // cannot overflow however many digits follow.
  constexpr int64_t LIMIT = int64_t{std::numeric_limits<int32_t>::max()} + 2;
  int64_t magnitude = 0;
  for (; p != end; ++p) {
    const auto digit = static_cast<unsigned>(*p - '0');
    if (digit > 9) {
      return number;
    }
    magnitude = std::min(magnitude * 10 + static_cast<int64_t>(digit), LIMIT);
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    number.m_eForm = NumberForm::NUMBER_TOO_LARGE;
    return number;
  }
  number.m_eForm = NumberForm::NUMBER_OK;
  number.m_nValue = static_cast<int32_t>(value);
  return number;
}

}  // namespace epromasm
