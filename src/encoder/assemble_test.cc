// Operand classification, mnemonic errors, and the label uses that encoding
// makes, from mnemonic, argument and a plain table of labels.
#include "encoder/assemble.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/messages.h"
#include "message_line.h"

namespace {

using namespace epromasm;
using enum LineStatus;

std::string WrongType(const std::string& mnemonic, const std::string& found,
                      const std::string& expected) {
  return "***Syntax Error: Mnemonic: " + mnemonic + ", has wrong addressing type: " + found +
         ". It should be of type: " + expected + ".";
}
std::string UnknownMnemonic(const std::string& mnemonic) {
  return "***Syntax Error: Unknown Mnemonic: " + mnemonic;
}
const std::string GREATER_THAN_255(ListingMessageLine(GreaterThan255Message()));
const std::string LDA_TOO_SMALL_0 =
    "***Argument Error: The Immediate extended argument,$0 is too small!";
const std::string LDP_REFUSED(ListingMessageLine(LdpRefusedMessage()));

// The labels an encoding may see: defined ones with their addresses.
using CLabels = std::map<std::string, int32_t, std::less<>>;

// Used where it stands in a call of Assemble, which is all a lookup lives for.
auto LookupIn(const CLabels& labels) {
  return [&labels](std::string_view name) -> std::optional<int32_t> {
    const auto found = labels.find(name);
    if (found == labels.end()) {
      return std::nullopt;
    }
    return found->second;
  };
}

std::vector<int> CodeOf(const CEncoding& encoding) {
  return std::vector<int>(encoding.m_byCode.begin(),
                          encoding.m_byCode.begin() + static_cast<long>(encoding.m_nLength));
}

// The use that an encoding reports is a piece of `text`, which must outlive it.
CEncoding Encode(std::string_view text, const CLabels& labels = {},
                 EncodingPass pass = EncodingPass::PASS_FIRST) {
  const size_t blank = text.find(' ');
  return Assemble(text.substr(0, blank),
                  blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1),
                  LookupIn(labels), pass);
}

struct CLineCase {
  std::string m_strText;  // mnemonic, one blank, argument
  std::vector<int> m_code;
  LineStatus m_eStatus = LINE_OK;
  std::string m_strError = "";
  std::optional<RefKind> m_use = std::nullopt;  // the kind of the label use it makes
};

// Each line with no label defined.
void ExpectLines(const std::vector<CLineCase>& cases) {
  for (const CLineCase& expected : cases) {
    SCOPED_TRACE("line \"" + expected.m_strText + "\"");
    const CEncoding encoding = Encode(expected.m_strText);
    EXPECT_EQ(CodeOf(encoding), expected.m_code);
    EXPECT_EQ(encoding.m_eStatus, expected.m_eStatus);
    EXPECT_EQ(ListingMessageLine(encoding.m_message), expected.m_strError);
    ASSERT_EQ(encoding.m_use.has_value(), expected.m_use.has_value());
    if (expected.m_use) {
      EXPECT_EQ(encoding.m_use->m_eKind, *expected.m_use);
      // The name is the operand without '#'.
      const std::string_view argument =
          std::string_view(expected.m_strText).substr(expected.m_strText.find(' ') + 1);
      EXPECT_EQ(encoding.m_use->m_strName, argument.front() == '#' ? argument.substr(1) : argument);
    }
  }
}

TEST(Assemble, ClassifiesTheArgument) {
  ExpectLines({
      // No argument: Implied.
      {"clr", {0x00}},
      {"add", {}, LINE_ERROR, WrongType("add", "Implied", "Immediate")},
      {"awd", {}, LINE_ERROR, WrongType("awd", "Implied", "Indirect")},
      {"jmp", {}, LINE_ERROR, WrongType("jmp", "Implied", "DirectPage")},
      // "#": Immediate.
      {"ldp #5", {0x85}},
      {"ldj #5", {0x45, 0x00}},
      {"nop #5", {}, LINE_ERROR, WrongType("nop", "Immediate", "Implied")},
      {"sta #5", {}, LINE_ERROR, WrongType("sta", "Immediate", "DirectPage")},
      {"mul #1", {}, LINE_ERROR, WrongType("mul", "Immediate", "Indirect")},
      // Exactly "[i]": Indirect.
      {"ldj [i]", {0xE1}},
      {"lda [i]", {0xEA}},
      {"clr [i]", {}, LINE_ERROR, WrongType("clr", "Indirect", "Implied")},
      {"mul [I]", {}, LINE_ERROR, WrongType("mul", "DirectPage", "Indirect")},
      {"awd [I]", {}, LINE_ERROR, WrongType("awd", "DirectPage", "Indirect")},
      {"mul [i];", {}, LINE_ERROR, WrongType("mul", "DirectPage", "Indirect")},
      // A letter first: Immediate after ldj, DirectPage after anything else.
      {"ldj x", {0x40, 0x00}, LINE_OK, "", RefKind::REF_LDJ},
      {"ldj Z9", {0x40, 0x00}, LINE_OK, "", RefKind::REF_LDJ},
      {"lda x", {0xA0}, LINE_OK, "", RefKind::REF_DIRECTPAGE},
      {"nop x", {}, LINE_ERROR, WrongType("nop", "DirectPage", "Implied")},
      {"ldp x", {}, LINE_ERROR, WrongType("ldp", "DirectPage", "Immediate")},
      // Only a-z and A-Z count as letters.
      {"ldj _x", {}, LINE_ERROR, WrongType("ldj", "DirectPage", "Immediate")},
      {"ldj `x", {}, LINE_ERROR, WrongType("ldj", "DirectPage", "Immediate")},
      {"ldj \xE9t", {}, LINE_ERROR, WrongType("ldj", "DirectPage", "Immediate")},
      // Anything else: DirectPage.
      {"ldj 5", {}, LINE_ERROR, WrongType("ldj", "DirectPage", "Immediate")},
      {"ldj $5", {}, LINE_ERROR, WrongType("ldj", "DirectPage", "Immediate")},
      {"inp 5", {0x15}},
      {"out 15", {0x9F}},
      // A letter without "$" or brackets makes a label.
      {"inp 1F", {0x10}, LINE_OK, "", RefKind::REF_DIRECTPAGE},
      {"add #$1F", {0x20, 0x1F}},
      // An unknown name is a forward use, worth 0 in the long form.
      {"add #LOOP", {0x20, 0x00}, LINE_OK, "", RefKind::REF_IMMEDIATE},
      {"sub #LOOP", {0x30, 0x00}, LINE_OK, "", RefKind::REF_IMMEDIATE},
      {"ldj #LOOP", {0x40, 0x00}, LINE_OK, "", RefKind::REF_LDJ},
      {"lda #LOOP", {0x10}, LINE_OK, "", RefKind::REF_IMMEDIATE},
      // ldp has no two-byte form: a name gives it its value alone, 0 for now.
      {"ldp #LOOP", {0x80}, LINE_OK, "", RefKind::REF_IMMEDIATE},
  });
}

// An operand read as a number must be one: '$' and hexadecimal digits, or an
// optional '-' and decimal digits. Brackets or a leading '$' make a text with
// letters no label, so it is read as a number, and refused.
TEST(Assemble, MalformedNumbersAreRefused) {
  // (A text with an operator character is an expression: see the tests at the end.)
  const char* const arguments[][2] = {
      {"add", "#$1g"}, {"add", "#"},  {"add", "#$"},   {"inp", "$G"},  {"sta", "[j]"},
      {"sta", "[I]"},  {"inp", "$x"}, {"inp", "[x]"},  {"add", "#x]"}, {"add", "#5;9"},
      {"add", "# 5"},  {"lda", "#$"}, {"ldj", "#$1G"}, {"ldj", "a[b"}, {"out", "1.5"},
  };
  for (const auto& [mnemonic, argument] : arguments) {
    SCOPED_TRACE(std::string(mnemonic) + " " + argument);
    const CEncoding encoding = Assemble(mnemonic, argument, LookupIn({}), EncodingPass::PASS_FIRST);
    EXPECT_EQ(encoding.m_nLength, 0u);
    EXPECT_EQ(encoding.m_eStatus, LINE_ERROR);
    EXPECT_EQ(ListingMessageLine(encoding.m_message),
              std::string("***Syntax Error: Not a number: ") + argument);
    EXPECT_FALSE(encoding.m_use);
  }
  // Well-formed numbers of every kind still encode; "[i]" stays the Indirect operand.
  const std::vector<CLineCase> good = {
      {"add #$1f", {0x20, 0x1F}},
      {"add #-0",
       {0x20},
       LINE_OK,
       "***Warning: The Immediate argument 0 is encoded as the one "
       "byte $20, the first byte of the two-byte form; write #$00 "
       "for the two-byte form."},
      {"inp $F", {0x1F}},
      {"inp 007", {0x17}},
      {"sta [i]", {0xE6}},
  };
  ExpectLines(good);
  // The addressing type is chosen first: a wrong type is named as before.
  EXPECT_EQ(ListingMessageLine(Encode("nop $G").m_message),
            WrongType("nop", "DirectPage", "Implied"));
}

// A well-formed number that 32 bits do not hold is refused in every operand
// form, named as written, '#' included; it is never cut to what fits.
TEST(Assemble, NumbersBeyond32BitsAreRefusedInEveryOperandForm) {
  const char* const operands[][2] = {
      {"add", "#"}, {"sub", "#"}, {"lda", "#"}, {"ldj", "#"}, {"ldp", "#"},
      {"inp", ""},  {"out", ""},  {"add", ""},  {"sub", ""},  {"lda", ""},
      {"cmp", ""},  {"ldi", ""},  {"sta", ""},  {"jmp", ""},  {"ja0b", ""},
  };
  for (const auto& [mnemonic, mark] : operands) {
    for (size_t digits = 9; digits <= 20; ++digits) {
      // Hexadecimal: more than eight digits never fit; decimal: ten nines
      // and more are beyond 2147483647, nine still fit.
      std::vector<std::string> tooLarge = {std::string(mark) + "$1" + std::string(digits - 1, '0'),
                                           std::string(mark) + "$0" + std::string(digits, 'F')};
      if (digits >= 10) {
        tooLarge.push_back(std::string(mark) + std::string(digits, '9'));
        tooLarge.push_back(std::string(mark) + "-" + std::string(digits, '9'));
      }
      for (const std::string& argument : tooLarge) {
        SCOPED_TRACE(std::string(mnemonic) + " " + argument);
        const CEncoding encoding =
            Assemble(mnemonic, argument, LookupIn({}), EncodingPass::PASS_FIRST);
        EXPECT_EQ(encoding.m_nLength, 0u);
        EXPECT_EQ(encoding.m_eStatus, LINE_ERROR);
        EXPECT_EQ(ListingMessageLine(encoding.m_message),
                  "***Syntax Error: Number does not fit in 32 bits: " + argument);
        EXPECT_FALSE(encoding.m_use);
      }
    }
  }
  // The borders, and what fits is judged by the rows' own rules.
  ExpectLines({
      {"add #2147483647", {}, LINE_RANGE_ERROR, GREATER_THAN_255},
      {"add #2147483648",
       {},
       LINE_ERROR,
       "***Syntax Error: Number does not fit in 32 bits: #2147483648"},
      {"add #-2147483648",
       {0x20},
       LINE_OK,
       "***Warning: The Immediate argument,-$80000000 is below 0; it changes the opcode."},
      {"sub #-2147483649",
       {},
       LINE_ERROR,
       "***Syntax Error: Number does not fit in 32 bits: #-2147483649"},
      {"inp $000000010",
       {0x20},
       LINE_OK,
       "***Warning: The DirectPage argument,$10 does not fit in 4 bits; it changes the opcode."},
      {"add #$000000010", {0x20, 0x10}},
      {"inp 999999999",
       {0x0F},
       LINE_OK,
       "***Warning: The DirectPage argument,$3B9AC9FF does not fit in 4 bits; it changes the "
       "opcode."},
      {"out $123456789",
       {},
       LINE_ERROR,
       "***Syntax Error: Number does not fit in 32 bits: $123456789"},
      {"ldj #$100000005",
       {},
       LINE_ERROR,
       "***Syntax Error: Number does not fit in 32 bits: #$100000005"},
      // A bare operand of ldj is a name only: a number there is the wrong type, whatever its size.
      {"ldj 12345678901234", {}, LINE_ERROR, WrongType("ldj", "DirectPage", "Immediate")},
      // Not a number stays not a number, however long.
      {"add #$123456789G", {}, LINE_ERROR, "***Syntax Error: Not a number: #$123456789G"},
  });
}

// Before the label's definition its address is not known, and lda's page
// form is one byte whatever the page: the first encoding holds the place and
// says nothing; the forward pass, knowing every definition, judges it.
TEST(Assemble, LdaOfALaterLabelIsProvisionalInTheFirstPassOnly) {
  const CEncoding first = Encode("lda #TABLE");
  EXPECT_EQ(first.m_nLength, 1u);
  EXPECT_EQ(first.m_eStatus, LINE_OK);
  EXPECT_EQ(ListingMessageLine(first.m_message), "");
  ASSERT_TRUE(first.m_use);
  EXPECT_EQ(first.m_use->m_strName, "TABLE");
  EXPECT_EQ(first.m_use->m_eKind, RefKind::REF_IMMEDIATE);

  // With the address known the outcome stands: the page, its warning, or a refusal.
  EXPECT_EQ(CodeOf(Encode("lda #TABLE", {{"TABLE", 0x300}}, EncodingPass::PASS_FORWARD)),
            std::vector<int>{0x03});
  const CEncoding low = Encode("lda #TABLE", {{"TABLE", 0x310}}, EncodingPass::PASS_FORWARD);
  EXPECT_EQ(CodeOf(low), std::vector<int>{0x03});
  EXPECT_EQ(ListingMessageLine(low.m_message),
            "***Warning: The Immediate extended argument,$310does not end in "
            "00.  The lower byte is ignored.");
  const CEncoding small = Encode("lda #TABLE", {{"TABLE", 0x40}}, EncodingPass::PASS_FORWARD);
  EXPECT_EQ(small.m_nLength, 0u);
  EXPECT_EQ(small.m_eStatus, LINE_ERROR);
  EXPECT_EQ(ListingMessageLine(small.m_message),
            "***Argument Error: The Immediate extended argument,$40 is too small!");
  // Never defined: nothing more will come, and 0 in the long form is too small.
  const CEncoding never = Encode("lda #TABLE", {}, EncodingPass::PASS_FORWARD);
  EXPECT_EQ(never.m_nLength, 0u);
  EXPECT_EQ(ListingMessageLine(never.m_message), LDA_TOO_SMALL_0);
  // A label defined before is judged at once, in either pass.
  EXPECT_EQ(Encode("lda #TABLE", {{"TABLE", 0x40}}).m_eStatus, LINE_ERROR);
  // Other forms keep their long-form placeholder; ldp, with none, the value 0.
  EXPECT_EQ(CodeOf(Encode("add #TABLE")), (std::vector<int>{0x20, 0x00}));
  EXPECT_EQ(CodeOf(Encode("ldp #TABLE")), (std::vector<int>{0x80}));
}

TEST(Assemble, UnknownMnemonics) {
  ExpectLines({
      {"foo", {}, LINE_ERROR, UnknownMnemonic("foo")},
      {"foo 5", {}, LINE_ERROR, UnknownMnemonic("foo")},
      {"LDA #5", {}, LINE_ERROR, UnknownMnemonic("LDA")},
      {"Lda #5", {}, LINE_ERROR, UnknownMnemonic("Lda")},
      {"NOP", {}, LINE_ERROR, UnknownMnemonic("NOP")},
      {"ADD [i]", {}, LINE_ERROR, UnknownMnemonic("ADD")},
      {"LDJ LOOP", {}, LINE_ERROR, UnknownMnemonic("LDJ")},
      {"---", {}, LINE_ERROR, UnknownMnemonic("---")},
      {"ld #5", {}, LINE_ERROR, UnknownMnemonic("ld")},
      {"ldjx LOOP", {}, LINE_ERROR, UnknownMnemonic("ldjx")},
  });
  // The caller tells this error from the others: it still names a line that
  // already has an error.
  EXPECT_FALSE(Encode("foo 5").m_bKnownMnemonic);
  EXPECT_TRUE(Encode("nop 5").m_bKnownMnemonic);
  EXPECT_TRUE(Encode("nop").m_bKnownMnemonic);
}

TEST(Assemble, NoMnemonicGivesNothing) {
  for (const char* argument : {"", "#5", "LOOP"}) {
    const CEncoding encoding = Assemble("", argument, LookupIn({}), EncodingPass::PASS_FIRST);
    EXPECT_EQ(encoding.m_nLength, 0u) << argument;
    EXPECT_EQ(encoding.m_eStatus, LINE_OK) << argument;
    EXPECT_EQ(ListingMessageLine(encoding.m_message), "") << argument;
    EXPECT_FALSE(encoding.m_use) << argument;
  }
}

TEST(Assemble, DefinedLabelsGiveTheirAddress) {
  const CLabels labels = {{"DATA", 0x005}, {"FAR", 0x123}, {"HIGH", 0x2000},
                          {"7", 3},        {"ZERO", 0},    {"FIFTEEN", 15},
                          {"SIXTEEN", 16}, {"BYTE", 255},  {"MINUS", -1}};
  struct CCase {
    std::string m_strText;
    std::vector<int> m_code;
    std::string m_strError;
    std::string_view m_strName;
    RefKind m_eKind;
  };
  const std::vector<CCase> cases = {
      // A label is the long form: even a small address takes two bytes.
      {"add #DATA", {0x20, 0x05}, "", "DATA", RefKind::REF_IMMEDIATE},
      {"ldj FAR", {0x43, 0x21}, "", "FAR", RefKind::REF_LDJ},
      {"ldj #FAR", {0x43, 0x21}, "", "FAR", RefKind::REF_LDJ},
      {"inp DATA", {0x15}, "", "DATA", RefKind::REF_DIRECTPAGE},
      {"lda DATA", {0xA5}, "", "DATA", RefKind::REF_DIRECTPAGE},
      // The use is made also when the value is then refused.
      {"sub #FAR", {}, GREATER_THAN_255, "FAR", RefKind::REF_IMMEDIATE},
      {"lda #DATA",
       {},
       "***Argument Error: The Immediate extended argument,$5 is too small!",
       "DATA",
       RefKind::REF_IMMEDIATE},
      // ldp has only the one-byte form: a name gives it its value without the long form.
      {"ldp #DATA", {0x85}, "", "DATA", RefKind::REF_IMMEDIATE},
      {"ldp #ZERO", {0x80}, "", "ZERO", RefKind::REF_IMMEDIATE},
      {"ldp #FIFTEEN", {0x8F}, "", "FIFTEEN", RefKind::REF_IMMEDIATE},
      {"ldp #SIXTEEN", {}, LDP_REFUSED, "SIXTEEN", RefKind::REF_IMMEDIATE},
      {"ldp #BYTE", {}, LDP_REFUSED, "BYTE", RefKind::REF_IMMEDIATE},
      {"ldp #FAR", {}, GREATER_THAN_255, "FAR", RefKind::REF_IMMEDIATE},
      {"ldp #MINUS",
       {0x7F},
       "***Warning: The Immediate argument,-$1 is below 0; it changes the opcode.",
       "MINUS",
       RefKind::REF_IMMEDIATE},
      {"ldj HIGH", {}, ListingMessageLine(GreaterThanFffMessage()), "HIGH", RefKind::REF_LDJ},
      // The labels are asked before a number is read: a label may be named 7.
      {"inp 7", {0x13}, "", "7", RefKind::REF_DIRECTPAGE},
      {"add #7", {0x20, 0x03}, "", "7", RefKind::REF_IMMEDIATE},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    const CEncoding encoding = Encode(c.m_strText, labels);
    EXPECT_EQ(CodeOf(encoding), c.m_code);
    EXPECT_EQ(ListingMessageLine(encoding.m_message), c.m_strError);
    ASSERT_TRUE(encoding.m_use.has_value());
    EXPECT_EQ(encoding.m_use->m_strName, c.m_strName);
    EXPECT_EQ(encoding.m_use->m_eKind, c.m_eKind);
  }
  // Without such a label 8 is a number, and no use.
  const CEncoding number = Encode("inp 8", labels);
  EXPECT_EQ(CodeOf(number), std::vector<int>{0x18});
  EXPECT_FALSE(number.m_use);
}

}  // namespace
