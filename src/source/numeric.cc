#include "source/numeric.h"

#include <algorithm>
#include <limits>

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

CNumber ReadNumber(std::string_view text) {
  CNumber number;
  if (!text.empty() && text.front() == '$') {
    text.remove_prefix(1);
    if (text.empty()) {
      return number;
    }
    number.m_bLeadingZero = text.front() == '0';
    uint32_t value = 0;
    size_t significant = 0;  // digits from the first one that is not 0
    for (char c : text) {
      const int digit = HexDigitValue(c);
      if (digit < 0) {
        number.m_bLeadingZero = false;
        return number;
      }
      significant += (significant > 0 || digit != 0) ? 1 : 0;
      value = value * 16u + static_cast<uint32_t>(digit);
    }
    number.m_eForm =
        significant <= 2 * sizeof(uint32_t) ? NumberForm::NUMBER_OK : NumberForm::NUMBER_TOO_LARGE;
    number.m_nValue = number.m_eForm == NumberForm::NUMBER_OK ? static_cast<int32_t>(value) : 0;
    return number;
  }
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return number;
  }
  // One past the largest magnitude either sign takes, so that the test
  // cannot overflow however many digits follow.
  constexpr int64_t LIMIT = int64_t{std::numeric_limits<int32_t>::max()} + 2;
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return number;
    }
    magnitude = std::min(magnitude * 10 + (c - '0'), LIMIT);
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
