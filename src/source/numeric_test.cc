#include "source/numeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace epromasm;

using namespace std::string_literals;

struct CHexCase {
  std::string m_strText;
  int32_t m_nValue;
  bool m_bLeadingZero;
};

TEST(HexToIntTest, ConvertsDigitStrings) {
  const CHexCase cases[] = {
      {"", 0, 0},
      {"0", 0, 1},
      {"00FF", 255, 1},
      {"FF", 255, 0},
      {"ff", 255, 0},
      {"fF", 255, 0},
      {"09", 9, 1},
      {"1234", 0x1234, 0},
      {"abcdef", 0xABCDEF, 0},
      {"0ABCDEF", 0xABCDEF, 1},
      {"7FFFFFFF", INT32_MAX, 0},
      {"80000000", INT32_MIN, 0},
      {"FFFFFFFF", -1, 0},
      {"C0000001", -0x3FFFFFFF, 0},
      // Digits beyond the eighth from the right add nothing.
      {"100000000", 0, 0},
      {"123456789", 0x23456789, 0},
      {"0123456789ABCDEF", static_cast<int32_t>(0x89ABCDEFu), 1},
      {std::string(40, 'F'), -1, 0},
      {"1" + std::string(32, '0'), 0, 0},
      {std::string(100, '0') + "1", 1, 1},
  };
  for (const CHexCase& c : cases) {
    bool leadingZero = true;
    EXPECT_EQ(HexToInt(c.m_strText, leadingZero), c.m_nValue) << '"' << c.m_strText << '"';
    EXPECT_EQ(leadingZero, c.m_bLeadingZero) << '"' << c.m_strText << '"';
  }
}

TEST(HexToIntTest, AnyInvalidCharacterMakesTheWholeTextZero) {
  const CHexCase cases[] = {
      {"0G", 0, 1},
      {"1g", 0, 0},
      {"G", 0, 0},
      {"FF ", 0, 0},
      {" FF", 0, 0},
      {"-1", 0, 0},
      {"+1", 0, 0},
      {"$FF", 0, 0},
      {"0x1F", 0, 1},
      {"12345678Z", 0, 0},
      {"Z12345678", 0, 0},  // invalid even where its weight
                            // would add nothing
      {"1\0"s, 0, 0},
      {"\0"s + "1", 0, 0},
      {"F\xC6", 0, 0},
  };
  for (const CHexCase& c : cases) {
    bool leadingZero = true;
    EXPECT_EQ(HexToInt(c.m_strText, leadingZero), c.m_nValue) << '"' << c.m_strText << '"';
    EXPECT_EQ(leadingZero, c.m_bLeadingZero) << '"' << c.m_strText << '"';
  }
}

TEST(HexToIntTest, EveryByteValueIsADigitOrInvalid) {
  for (int code = 0; code < 256; ++code) {
    const char ch = static_cast<char>(code);
    int32_t digit = -1;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    }
    // The 1 after it tells an invalid character (0 in all) from a digit of value 0 (1 in all).
    bool leadingZero = true;
    EXPECT_EQ(HexToInt(std::string(1, ch) + "1", leadingZero), digit < 0 ? 0 : digit * 16 + 1)
        << "character code " << code;
    EXPECT_EQ(leadingZero, ch == '0') << "character code " << code;
  }
}

TEST(HexToIntTest, ReadsOnlyTheGivenCharacters) {
  // A view into a longer text: nothing past its end counts.
  const std::string text = "FFG";
  bool leadingZero = true;
  EXPECT_EQ(HexToInt(std::string_view(text).substr(0, 2), leadingZero), 255);
  EXPECT_FALSE(leadingZero);
  EXPECT_EQ(HexToInt(std::string_view(text).substr(0, 0), leadingZero), 0);
  EXPECT_FALSE(leadingZero);
}

struct CDecimalCase {
  std::string m_strText;
  int32_t m_nValue;
};

TEST(DecimalToIntTest, SkipsWhiteSpaceTakesASignAndStopsAtANonDigit) {
  const CDecimalCase cases[] = {
      {"", 0},
      {"42", 42},
      {"  42abc", 42},
      {"-7", -7},
      {"+15", 15},
      {"abc", 0},
      {"   ", 0},
      {"+", 0},
      {"-", 0},
      {"- 5", 0},
      {"--5", 0},
      {"+-5", 0},
      {"5 6", 5},
      {"007", 7},
      {"-0", 0},
      {"12$", 12},
      {"$12", 0},
      {"1F", 1},
      {"\t\n\v\f\r 12", 12},
      {std::string("1\0"
                   "2",
                   3),
       1},
      {"000000000000000000000000000000123", 123},
  };
  for (const CDecimalCase& c : cases) {
    EXPECT_EQ(DecimalToInt(c.m_strText), c.m_nValue) << '"' << c.m_strText << '"';
  }
}

TEST(DecimalToIntTest, SaturatesAtTheSignedLimits) {
  const CDecimalCase cases[] = {
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"4294967296", INT32_MAX},  // 2^32: wrapping would give 0
      {"4294967301", INT32_MAX},  // 2^32 + 5: wrapping would give 5
      {"99999999999999999999999", INT32_MAX},
      {"+2147483648x", INT32_MAX},
      {"-2147483647", -INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-4294967296", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN},
      {std::string(60, '9'), INT32_MAX},
  };
  for (const CDecimalCase& c : cases) {
    EXPECT_EQ(DecimalToInt(c.m_strText), c.m_nValue) << '"' << c.m_strText << '"';
  }
}

TEST(DecimalToIntTest, ReadsOnlyTheGivenCharacters) {
  const std::string text = "1234";
  EXPECT_EQ(DecimalToInt(std::string_view(text).substr(0, 2)), 12);
  EXPECT_EQ(DecimalToInt(std::string_view(text).substr(0, 0)), 0);
}

}  // namespace
