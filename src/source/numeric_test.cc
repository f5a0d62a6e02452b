#include "source/numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using namespace epromasm;

using namespace std::string_literals;

struct CReadCase {
  std::string m_strText;
  NumberForm m_eForm;
  int32_t m_nValue;
  bool m_bLeadingZero;
};

TEST(ReadNumberTest, TakesWhatFitsIn32BitsAndRefusesTheRest) {
  using enum NumberForm;
  const CReadCase cases[] = {
      {"0", NUMBER_OK, 0, false},
      {"-0", NUMBER_OK, 0, false},
      {"$0", NUMBER_OK, 0, true},
      {"$1F", NUMBER_OK, 0x1F, false},
      {"$1f", NUMBER_OK, 0x1F, false},
      {"$05", NUMBER_OK, 5, true},
      // Eight hexadecimal digits after the leading zeros fit, however many zeros.
      {"$FFFFFFFF", NUMBER_OK, -1, false},
      {"$7FFFFFFF", NUMBER_OK, INT32_MAX, false},
      {"$80000000", NUMBER_OK, INT32_MIN, false},
      {"$000000010", NUMBER_OK, 0x10, true},
      {"$0FFFFFFFF", NUMBER_OK, -1, true},
      {std::string("$") + std::string(30, '0') + "12345678", NUMBER_OK, 0x12345678, true},
      {"$100000000", NUMBER_TOO_LARGE, 0, false},
      {"$123456789", NUMBER_TOO_LARGE, 0, false},
      {"$0100000000", NUMBER_TOO_LARGE, 0, true},
      {"$" + std::string(20, 'F'), NUMBER_TOO_LARGE, 0, false},
      // Decimal: the signed 32-bit range, leading zeros allowed.
      {"2147483647", NUMBER_OK, INT32_MAX, false},
      {"-2147483648", NUMBER_OK, INT32_MIN, false},
      {"0002147483647", NUMBER_OK, INT32_MAX, false},
      {"-0002147483648", NUMBER_OK, INT32_MIN, false},
      {"2147483648", NUMBER_TOO_LARGE, 0, false},
      {"-2147483649", NUMBER_TOO_LARGE, 0, false},
      {"4294967296", NUMBER_TOO_LARGE, 0, false},  // 2^32: wrapping would give 0
      {"4294967301", NUMBER_TOO_LARGE, 0, false},  // 2^32 + 5: wrapping would give 5
      {"99999999999", NUMBER_TOO_LARGE, 0, false},
      {std::string(20, '9'), NUMBER_TOO_LARGE, 0, false},
      {"-" + std::string(60, '9'), NUMBER_TOO_LARGE, 0, false},
      // Not numbers at all, however long.
      {"", NUMBER_MALFORMED, 0, false},
      {"$", NUMBER_MALFORMED, 0, false},
      {"-", NUMBER_MALFORMED, 0, false},
      {"$0G", NUMBER_MALFORMED, 0, false},
      {"-$10", NUMBER_MALFORMED, 0, false},
      {"+7", NUMBER_MALFORMED, 0, false},
      {" 7", NUMBER_MALFORMED, 0, false},
      {"12abc", NUMBER_MALFORMED, 0, false},
      {"99999999999x", NUMBER_MALFORMED, 0, false},
      {"$123456789G", NUMBER_MALFORMED, 0, false},
      {"1\0"s, NUMBER_MALFORMED, 0, false},
  };
  for (const CReadCase& c : cases) {
    SCOPED_TRACE('"' + c.m_strText + '"');
    const CNumber number = ReadNumber(c.m_strText);
    EXPECT_EQ(number.m_eForm, c.m_eForm);
    EXPECT_EQ(number.m_nValue, c.m_nValue);
    EXPECT_EQ(number.m_bLeadingZero, c.m_bLeadingZero);
    // The form agrees with the plain test of what a number looks like.
    EXPECT_EQ(number.m_eForm != NUMBER_MALFORMED, IsNumber(c.m_strText));
  }
}

// Every length from 1 to 20 digits, at the border of what fits: the
// largest that fits, one beyond it, and the same with a sign.
TEST(ReadNumberTest, TheBorderHoldsForEveryLength) {
  for (size_t digits = 1; digits <= 20; ++digits) {
    SCOPED_TRACE(std::to_string(digits) + " digits");
    const std::string nines(digits, '9');
    const bool decimalFits = digits <= 9;
    EXPECT_EQ(ReadNumber(nines).m_eForm,
              decimalFits ? NumberForm::NUMBER_OK : NumberForm::NUMBER_TOO_LARGE);
    EXPECT_EQ(ReadNumber("-" + nines).m_eForm,
              decimalFits ? NumberForm::NUMBER_OK : NumberForm::NUMBER_TOO_LARGE);
    const std::string ones = "$" + std::string(digits, '1');
    EXPECT_EQ(ReadNumber(ones).m_eForm,
              digits <= 8 ? NumberForm::NUMBER_OK : NumberForm::NUMBER_TOO_LARGE);
    // Zeros in front never count.
    EXPECT_EQ(ReadNumber("$" + std::string(digits, '0') + "1").m_nValue, 1);
  }
}

// Each byte value before a 1: a digit of its base, or no number.
TEST(ReadNumberTest, EveryByteValueIsADigitOrNoNumber) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("character code " + std::to_string(code));
    const char ch = static_cast<char>(code);
    int32_t hex = -1;
    if (ch >= '0' && ch <= '9') {
      hex = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      hex = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      hex = ch - 'A' + 10;
    }
    const CNumber inHex = ReadNumber("$" + std::string(1, ch) + "1");
    EXPECT_EQ(inHex.m_eForm, hex < 0 ? NumberForm::NUMBER_MALFORMED : NumberForm::NUMBER_OK);
    EXPECT_EQ(inHex.m_nValue, hex < 0 ? 0 : hex * 16 + 1);
    EXPECT_EQ(inHex.m_bLeadingZero, ch == '0');
    // Without '$' in front: a decimal digit, a sign, or '$' itself.
    int32_t value = 0;
    if (ch >= '0' && ch <= '9') {
      value = (ch - '0') * 10 + 1;
    } else if (ch == '-') {
      value = -1;
    } else if (ch == '$') {
      value = 1;
    }
    const CNumber alone = ReadNumber(std::string(1, ch) + "1");
    EXPECT_EQ(alone.m_eForm, value == 0 ? NumberForm::NUMBER_MALFORMED : NumberForm::NUMBER_OK);
    EXPECT_EQ(alone.m_nValue, value);
  }
}

TEST(ReadNumberTest, ReadsOnlyTheGivenCharacters) {
  // A view into a longer text: nothing past its end counts.
  const std::string text = "$FFG 1234";
  EXPECT_EQ(ReadNumber(std::string_view(text).substr(0, 3)).m_nValue, 255);
  EXPECT_EQ(ReadNumber(std::string_view(text).substr(5, 2)).m_nValue, 12);
  EXPECT_EQ(ReadNumber(std::string_view(text).substr(0, 0)).m_eForm, NumberForm::NUMBER_MALFORMED);
}

}  // namespace
