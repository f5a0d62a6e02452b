// The number fields against printf, which they stand in for: every width
// and pad the program uses and the values at the edges of each digit count,
// in both cases; and that a field writes no character past its length.
#include "common/hex.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using epromasm::HexCase;

// Values at the edges of every digit count, in either base.
std::vector<uint32_t> HexValues() {
  std::vector<uint32_t> values = {0, 1, 9, 10, 99, 100, 0xABCDEF, 12345678};
  for (uint32_t shift = 4; shift < 32; shift += 4) {
    values.push_back((uint32_t{1} << shift) - 1);
    values.push_back(uint32_t{1} << shift);
  }
  values.push_back(std::numeric_limits<uint32_t>::max());
  return values;
}

std::vector<int64_t> DecimalValues() {
  std::vector<int64_t> values = {0, std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max(), -0xFFFFFFFFLL};
  // Every power of ten an int64_t holds, 10^18 the last.
  for (int64_t power = 1;; power *= 10) {
    for (const int64_t value : {power - 1, power, power + 1}) {
      values.push_back(value);
      values.push_back(-value);
    }
    if (power > std::numeric_limits<int64_t>::max() / 10) {
      break;
    }
  }
  return values;
}

// The field through the writer, in a buffer that shows a character written
// past the count it returns.
template <typename Write>
std::string Written(size_t room, const Write& write) {
  std::string buffer(room + 4, '#');
  const size_t count = write(buffer.data());
  EXPECT_LE(count, room);
  EXPECT_EQ(buffer.find_first_not_of('#', count), std::string::npos) << buffer;
  return buffer.substr(0, count);
}

TEST(HexField, WritesWhatPrintfWrites) {
  const HexCase cases[] = {HexCase::HEX_LOWER, HexCase::HEX_UPPER};
  for (const HexCase letters : cases) {
    const bool upper = letters == HexCase::HEX_UPPER;
    for (const uint32_t value : HexValues()) {
      for (const size_t width : {0u, 1u, 2u, 3u, 4u, 6u, 8u, 9u, 12u}) {
        for (const char pad : {'0', ' '}) {
          char expected[32];
          std::snprintf(expected, sizeof expected,
                        pad == '0' ? (upper ? "%0*X" : "%0*x") : (upper ? "%*X" : "%*x"),
                        static_cast<int>(width), value);
          SCOPED_TRACE(std::to_string(value) + " in " + std::to_string(width) + " padded with '" +
                       pad + (upper ? "', upper case" : "', lower case"));
          EXPECT_EQ(
              Written(std::max(width, epromasm::HEX_DIGITS_MAX),
                      [&](char* out) { return epromasm::PutHex(out, value, width, pad, letters); }),
              expected);
          EXPECT_EQ(epromasm::FormatHex(value, width, pad, letters), expected);
          std::string appended = "x";
          epromasm::AppendHex(appended, value, width, pad, letters);
          EXPECT_EQ(appended, "x" + std::string(expected));
        }
      }
    }
  }
}

TEST(HexField, PairsAreTheTwoDigitsOfTheLowByte) {
  char pair[2];
  epromasm::PutHexPair(pair, 0x1A5);
  EXPECT_EQ(std::string(pair, 2), "a5");
  epromasm::PutHexPair(pair, 0x0F, HexCase::HEX_UPPER);
  EXPECT_EQ(std::string(pair, 2), "0F");
}

TEST(DecimalField, WritesWhatPrintfWrites) {
  for (const int64_t value : DecimalValues()) {
    for (const size_t width : {0u, 1u, 2u, 3u, 4u, 6u, 9u, 10u, 20u, 24u}) {
      for (const char pad : {'0', ' '}) {
        char expected[48];
        std::snprintf(expected, sizeof expected, pad == '0' ? "%0*" PRId64 : "%*" PRId64,
                      static_cast<int>(width), value);
        SCOPED_TRACE(std::to_string(value) + " in " + std::to_string(width) + " padded with '" +
                     pad + "'");
        EXPECT_EQ(Written(std::max(width, epromasm::DECIMAL_CHARS_MAX),
                          [&](char* out) { return epromasm::PutDecimal(out, value, width, pad); }),
                  expected);
        std::string appended = "x";
        epromasm::AppendDecimal(appended, value, width, pad);
        EXPECT_EQ(appended, "x" + std::string(expected));
      }
    }
  }
}

// The sign before the zeros, after the blanks; the width counts it.
TEST(DecimalField, TheSignAndThePadding) {
  struct CCase {
    int64_t m_nValue;
    size_t m_nWidth;
    char m_cPad;
    const char* m_szText;
  };
  const CCase cases[] = {
      {-42, 5, '0', "-0042"}, {-42, 5, ' ', "  -42"}, {-42, 2, '0', "-42"},
      {7, 3, ' ', "  7"},     {7, 4, '0', "0007"},    {0, 0, ' ', "0"},
  };
  for (const CCase& testCase : cases) {
    std::string text;
    epromasm::AppendDecimal(text, testCase.m_nValue, testCase.m_nWidth, testCase.m_cPad);
    EXPECT_EQ(text, testCase.m_szText);
  }
}

}  // namespace
