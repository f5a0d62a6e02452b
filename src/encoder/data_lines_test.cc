// The two data lines on their own: the value an .EQU line gives its label,
// and the bytes and label uses of a .BYTE line, from the argument and a
// plain table of labels.
#include "encoder/data_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "message_line.h"

namespace {

using namespace epromasm;
using enum LineStatus;
using enum MessageField;

const std::string NOT_A_NUMBER = "***Syntax Error: Not a number: ";
const std::string TOO_LARGE = "***Syntax Error: Number does not fit in 32 bits: ";
const std::string SEPARATED =
    "***Syntax Error: .BYTE values are separated by commas without "
    "blanks: ";

std::string OutOfRange(const std::string& value) {
  return "***Argument Error: The .BYTE value " + value + " does not fit in a byte.";
}

TEST(DataLineOf, OnlyTheTwoUpperCaseNames) {
  EXPECT_EQ(DataLineOf(".EQU"), DataLine::DATA_EQU);
  EXPECT_EQ(DataLineOf(".BYTE"), DataLine::DATA_BYTE);
  for (const char* mnemonic : {"", "nop", ".equ", ".byte", ".EQ", ".EQUU", ".BYTES", ".ORG", "."}) {
    EXPECT_EQ(DataLineOf(mnemonic), DataLine::DATA_NONE) << mnemonic;
  }
}

TEST(EvaluateEqu, AValueAsDirectivesWriteIt) {
  struct CCase {
    bool m_bHasLabel;
    std::string m_strArgument;
    bool m_bTaken;
    int32_t m_nValue;
    std::string m_strMessage;
    MessageField m_eField;
  };
  const CCase cases[] = {
      {true, "3", true, 3, "", FIELD_ARGUMENT},
      {true, "$3F", true, 0x3F, "", FIELD_ARGUMENT},
      {true, "$0300", true, 0x300, "", FIELD_ARGUMENT},
      {true, "-1", true, -1, "", FIELD_ARGUMENT},
      {true, "$FFFFFFFF", true, -1, "", FIELD_ARGUMENT},
      {true, "2147483647", true, 2147483647, "", FIELD_ARGUMENT},
      {true, "-2147483648", true, INT32_MIN, "", FIELD_ARGUMENT},
      // The label is asked for first, also when the value is missing too.
      {false, "3", false, 0, "***Syntax Error: .EQU needs a label.", FIELD_MNEMONIC},
      {false, "", false, 0, "***Syntax Error: .EQU needs a label.", FIELD_MNEMONIC},
      {true, "", false, 0, "***Syntax Error: .EQU needs a value.", FIELD_MNEMONIC},
      // A name is no value; neither is anything a directive would refuse.
      {true, "PORT", false, 0, NOT_A_NUMBER + "PORT", FIELD_ARGUMENT},
      {true, "#3", false, 0, NOT_A_NUMBER + "#3", FIELD_ARGUMENT},
      {true, "+3", false, 0, "***Syntax Error: Not a valid expression: +3", FIELD_ARGUMENT},
      {true, "$1G", false, 0, NOT_A_NUMBER + "$1G", FIELD_ARGUMENT},
      {true, "1,2", false, 0, NOT_A_NUMBER + "1,2", FIELD_ARGUMENT},
      {true, "2147483648", false, 0, TOO_LARGE + "2147483648", FIELD_ARGUMENT},
      {true, "$100000000", false, 0, TOO_LARGE + "$100000000", FIELD_ARGUMENT},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE((c.m_bHasLabel ? "L: .EQU " : ".EQU ") + c.m_strArgument);
    const CEquValue equ = EvaluateEqu(c.m_bHasLabel, c.m_strArgument);
    EXPECT_EQ(equ.m_bTaken, c.m_bTaken);
    if (c.m_bTaken) {
      EXPECT_EQ(equ.m_nValue, c.m_nValue);
    }
    EXPECT_EQ(ListingMessageLine(equ.m_message), c.m_strMessage);
    if (!c.m_bTaken) {
      EXPECT_EQ(equ.m_eField, c.m_eField);
    }
  }
}

// The labels an encoding may see: defined ones with their values.
using CLabels = std::map<std::string, int32_t, std::less<>>;

// The lookup is a view of the lambda, which lives to the end of the call.
auto LookupIn(const CLabels& labels) {
  return [&labels](std::string_view name) -> std::optional<int32_t> {
    const auto found = labels.find(name);
    return found == labels.end() ? std::nullopt : std::optional<int32_t>(found->second);
  };
}

struct CUse {
  std::string m_strName;
  uint32_t m_nOffset;
  bool operator==(const CUse&) const = default;
};

void PrintTo(const CUse& use, std::ostream* out) {
  *out << "{" << use.m_strName << " at byte " << use.m_nOffset << "}";
}

struct CByteCase {
  std::string m_strArgument;
  std::vector<int> m_code;
  std::string m_strMessage = "";
  std::vector<CUse> m_uses = {};
  MessageField m_eField = FIELD_ARGUMENT;
};

TEST(EncodeBytes, OneBytePerItemOrTheFirstFailingItemNamed) {
  const CLabels labels = {{"SEG", 0x3F}, {"LOW", -128}, {"UNDER", -129},
                          {"TOP", 255},  {"OVER", 256}, {"TABLE", 0x1234},
                          {"7", 200},    {"ZERO", 0},   {"MINUS", -1}};
  const std::vector<CByteCase> cases = {
      {"1", {0x01}},
      {"1,2,$FF,-1", {0x01, 0x02, 0xFF, 0xFF}},
      // The borders: -128 to 255, below 0 as two's complement.
      {"-128,255", {0x80, 0xFF}},
      {"-129", {}, OutOfRange("-$81")},
      {"256", {}, OutOfRange("$100")},
      {"$0FF,$000000080,-0", {0xFF, 0x80, 0x00}},
      {"$100", {}, OutOfRange("$100")},
      {"-2147483648", {}, OutOfRange("-$80000000")},
      {"$FFFFFFFF", {0xFF}},  // -1 as 32 bits are written
      // A name gives its value, never what is stored there; each name item its own use.
      {"SEG,LOW,TOP,ZERO,MINUS",
       {0x3F, 0x80, 0xFF, 0x00, 0xFF},
       "",
       {{"SEG", 0}, {"LOW", 1}, {"TOP", 2}, {"ZERO", 3}, {"MINUS", 4}}},
      {"SEG,1,SEG", {0x3F, 0x01, 0x3F}, "", {{"SEG", 0}, {"SEG", 2}}},
      {"UNDER", {}, OutOfRange("-$81"), {{"UNDER", 0}}},
      {"1,OVER", {}, OutOfRange("$100"), {{"OVER", 1}}},
      {"TABLE", {}, OutOfRange("$1234"), {{"TABLE", 0}}},
      // The labels are asked first, as for an operand: a label may be named 7.
      {"7,8", {200, 8}, "", {{"7", 0}}},
      // A name not defined yet gives 0, to be encoded again.
      {"1,LATE,2", {0x01, 0x00, 0x02}, "", {{"LATE", 1}}},
      // Evaluated left to right up to the first failing item: the uses before it stand.
      {"SEG,LATE,300,TOP", {}, OutOfRange("$12C"), {{"SEG", 0}, {"LATE", 1}}},
      {"SEG,$1G,TOP", {}, NOT_A_NUMBER + "$1G", {{"SEG", 0}}},
      {"SEG,99999999999,TOP", {}, TOO_LARGE + "99999999999", {{"SEG", 0}}},
      {"$100000000", {}, TOO_LARGE + "$100000000"},
      {"-2147483649", {}, TOO_LARGE + "-2147483649"},
      // Not a number and not a name: no letter, or a '$' or a bracket with one.
      {"#5", {}, NOT_A_NUMBER + "#5"},
      {"[i]", {}, NOT_A_NUMBER + "[i]"},
      {"$x", {}, NOT_A_NUMBER + "$x"},
      {"+1", {}, "***Syntax Error: Not a valid expression: +1"},  // an operator: an expression
      {"1;2", {}, NOT_A_NUMBER + "1;2"},
      // An empty item names the whole argument.
      {"1,", {}, SEPARATED + "1,"},
      {",1", {}, SEPARATED + ",1"},
      {"1,,2", {}, SEPARATED + "1,,2"},
      {",", {}, SEPARATED + ","},
      {"SEG,,LATE", {}, SEPARATED + "SEG,,LATE", {{"SEG", 0}}},
      {"", {}, "***Syntax Error: .BYTE needs a value.", {}, FIELD_MNEMONIC},
  };
  for (const CByteCase& c : cases) {
    SCOPED_TRACE(".BYTE " + c.m_strArgument);
    const CByteEncoding bytes = EncodeBytes(c.m_strArgument, LookupIn(labels));
    EXPECT_EQ(std::vector<int>(bytes.m_byCode.begin(), bytes.m_byCode.end()), c.m_code);
    EXPECT_EQ(ListingMessageLine(bytes.m_message), c.m_strMessage);
    EXPECT_EQ(bytes.m_eStatus, c.m_strMessage.empty() ? LINE_OK : LINE_ERROR);
    if (!c.m_strMessage.empty()) {
      EXPECT_EQ(bytes.m_eField, c.m_eField);
    }
    std::vector<CUse> uses;
    for (const CByteUse& use : bytes.m_uses) {
      uses.push_back(CUse{std::string(use.m_strName), use.m_nOffset});
      // The name is a piece of the argument.
      EXPECT_GE(use.m_strName.data(), c.m_strArgument.data());
      EXPECT_LE(use.m_strName.data() + use.m_strName.size(),
                c.m_strArgument.data() + c.m_strArgument.size());
    }
    EXPECT_EQ(uses, c.m_uses);
  }
}

TEST(EncodeBytes, ALongTableKeepsEveryItemInOrder) {
  std::string argument;
  std::vector<int> expected;
  for (int value = -128; value <= 255; ++value) {
    if (!argument.empty()) {
      argument += ',';
    }
    argument += std::to_string(value);
    expected.push_back(value & 0xFF);
  }
  const CByteEncoding bytes = EncodeBytes(argument, LookupIn({}));
  EXPECT_EQ(ListingMessageLine(bytes.m_message), "");
  EXPECT_EQ(std::vector<int>(bytes.m_byCode.begin(), bytes.m_byCode.end()), expected);
}

}  // namespace
