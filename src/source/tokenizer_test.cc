// The parsing constructor of CSourceLine: how a line is split, where its label
// goes, and which messages a misplaced token gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "source/source_line.h"
#include "symbols/label_table.h"

namespace {

using namespace std::string_literals;

std::string MnemonicColon(const std::string& token) {
  return "CSourceLine::CSourceLine: **SyntaxError: Expected Mnemonic: " + token +
         " contains a trailing colon.";
}

std::string ArgumentColon(const std::string& token) {
  return "CSourceLine::CSourceLine: **SyntaxError: Expected Argument: " + token +
         " contains a trailing colon.";
}

std::string UnknownMnemonic(const std::string& mnemonic) {
  return "***Syntax Error: Unknown Mnemonic: " + mnemonic;
}

std::string DefinedTwice(const std::string& name) {
  return "CSourceLine::CSourceLine: **Warning: Label " + name +
         " is defined more than once; this definition replaces its address.";
}

std::vector<uint8_t> CodeOf(const CSourceLine& line) {
  return std::vector<uint8_t>(line.GetCode(), line.GetCode() + line.GetLength());
}

struct CExpectedRef {
  int32_t m_nLine;
  int32_t m_bBackward;
  int32_t m_nKind;
  int32_t m_nAddress;
};

void ExpectRefs(const CLabel& label, const std::vector<CExpectedRef>& expected) {
  ASSERT_EQ(label.GetRefUpperBound(), static_cast<int32_t>(expected.size()) - 1)
      << "label " << label.GetName();
  for (int32_t i = 0; i <= label.GetRefUpperBound(); ++i) {
    SCOPED_TRACE("label " + label.GetName() + ", reference " + std::to_string(i));
    EXPECT_EQ(label.GetRefLine(i), expected[i].m_nLine);
    EXPECT_EQ(label.IsBackwardRef(i), expected[i].m_bBackward);
    EXPECT_EQ(label.GetRefKind(i), expected[i].m_nKind);
    EXPECT_EQ(label.GetRefAddress(i), expected[i].m_nAddress);
  }
}

struct CShapeCase {
  std::string m_strText;
  std::string m_strLine;  // the text without its leading white space
  bool m_bDefinesLabel;
  std::string m_strLabel;
  std::string m_strMnemonic;
  std::string m_strArgument;
  std::string m_strComment;
  int32_t m_nState;
  int32_t m_nStatus;
  std::string m_strError;
  std::vector<uint8_t> m_code;
};

constexpr int32_t LINE_ADDRESS = 0x20;

// Code bytes worked out by hand: clr 0x00, nop 0x5F, add #5 the nibble form 0x25.
const CShapeCase SHAPE_CASES[] = {
    // Empty and blank lines are not scanned.
    {"", "", false, "", "", "", "", PARSE_LABEL, LINE_OK, "", {}},
    {" \t  \t", "", false, "", "", "", "", PARSE_LABEL, LINE_OK, "", {}},
    {"\f\r\n\v ", "", false, "", "", "", "", PARSE_LABEL, LINE_OK, "", {}},
    // Comment only.
    {"; a note: with a colon",
     "; a note: with a colon",
     false,
     "",
     "",
     "",
     "; a note: with a colon",
     PARSE_DONE,
     LINE_OK,
     "",
     {}},
    {"\t  ;x", ";x", false, "", "", "", ";x", PARSE_DONE, LINE_OK, "", {}},
    // Label only, a lone colon, a mnemonic spelled as a label.
    {"START:", "START:", true, "START", "", "", "", PARSE_MNEMONIC, LINE_OK, "", {}},
    {"START: \t ", "START: \t ", true, "START", "", "", "", PARSE_MNEMONIC, LINE_OK, "", {}},
    {":", ":", true, "", "", "", "", PARSE_MNEMONIC, LINE_OK, "", {}},
    {"clr:", "clr:", true, "clr", "", "", "", PARSE_MNEMONIC, LINE_OK, "", {}},
    {"L: ; c", "L: ; c", true, "L", "", "", "; c", PARSE_DONE, LINE_OK, "", {}},
    // Mnemonic, argument, comment.
    {"clr", "clr", false, "", "clr", "", "", PARSE_ARGUMENT, LINE_OK, "", {0x00}},
    {"clr  \t", "clr  \t", false, "", "clr", "", "", PARSE_ARGUMENT, LINE_OK, "", {0x00}},
    {"clr ;x y", "clr ;x y", false, "", "clr", "", ";x y", PARSE_DONE, LINE_OK, "", {0x00}},
    {"add #5", "add #5", false, "", "add", "#5", "", PARSE_COMMENT, LINE_OK, "", {0x25}},
    {"LOOP: add #5 ; five",
     "LOOP: add #5 ; five",
     true,
     "LOOP",
     "add",
     "#5",
     "; five",
     PARSE_DONE,
     LINE_OK,
     "",
     {0x25}},
    // Tabs separate like spaces.
    {"LOOP:\tadd\t\t#5\t;\tfive",
     "LOOP:\tadd\t\t#5\t;\tfive",
     true,
     "LOOP",
     "add",
     "#5",
     ";\tfive",
     PARSE_DONE,
     LINE_OK,
     "",
     {0x25}},
    {" \t LOOP: \t add \t #5",
     "LOOP: \t add \t #5",
     true,
     "LOOP",
     "add",
     "#5",
     "",
     PARSE_COMMENT,
     LINE_OK,
     "",
     {0x25}},
    // A ';' inside a token is part of it; the decimal value stops at it.
    {"add #5;9", "add #5;9", false, "", "add", "#5;9", "", PARSE_COMMENT, LINE_OK, "", {0x25}},
    {"clr;x",
     "clr;x",
     false,
     "",
     "clr;x",
     "",
     "",
     PARSE_ARGUMENT,
     LINE_ERROR,
     UnknownMnemonic("clr;x"),
     {}},
    {"A;B: clr", "A;B: clr", true, "A;B", "clr", "", "", PARSE_ARGUMENT, LINE_OK, "", {0x00}},
    // A colon not at the end of the first token makes no label.
    {"L:;c",
     "L:;c",
     false,
     "",
     "L:;c",
     "",
     "",
     PARSE_ARGUMENT,
     LINE_ERROR,
     UnknownMnemonic("L:;c"),
     {}},
    {"a:b",
     "a:b",
     false,
     "",
     "a:b",
     "",
     "",
     PARSE_ARGUMENT,
     LINE_ERROR,
     UnknownMnemonic("a:b"),
     {}},
    // Colons in the mnemonic and argument places.
    {"START: LOOP: clr",
     "START: LOOP: clr",
     true,
     "START",
     "",
     "clr",
     "",
     PARSE_COMMENT,
     LINE_ERROR,
     MnemonicColon("LOOP:"),
     {}},
    {"L: :", "L: :", true, "L", "", "", "", PARSE_ARGUMENT, LINE_ERROR, MnemonicColon(":"), {}},
    {"clr x:",
     "clr x:",
     false,
     "",
     "clr",
     "",
     "",
     PARSE_COMMENT,
     LINE_ERROR,
     ArgumentColon("x:"),
     {}},
    {"A: B: C: D E",
     "A: B: C: D E",
     true,
     "A",
     "",
     "",
     " E",
     PARSE_DONE,
     LINE_ERROR,
     ArgumentColon("C:"),
     {}},
    // The encoder's message replaces the tokenizer's.
    {"foo x:",
     "foo x:",
     false,
     "",
     "foo",
     "",
     "",
     PARSE_COMMENT,
     LINE_ERROR,
     UnknownMnemonic("foo"),
     {}},
    // A word after the argument is dropped; only what follows it is comment.
    {"add #5 extra more text",
     "add #5 extra more text",
     false,
     "",
     "add",
     "#5",
     " more text",
     PARSE_DONE,
     LINE_OK,
     "",
     {0x25}},
    {"add #5 extra", "add #5 extra", false, "", "add", "#5", "", PARSE_DONE, LINE_OK, "", {0x25}},
    {"add #5 extra\t;x",
     "add #5 extra\t;x",
     false,
     "",
     "add",
     "#5",
     "\t;x",
     PARSE_DONE,
     LINE_OK,
     "",
     {0x25}},
    {"add #5 x: y", "add #5 x: y", false, "", "add", "#5", " y", PARSE_DONE, LINE_OK, "", {0x25}},
    {"add #5  ;x: y",
     "add #5  ;x: y",
     false,
     "",
     "add",
     "#5",
     ";x: y",
     PARSE_DONE,
     LINE_OK,
     "",
     {0x25}},
    // Leading white space of every kind is trimmed ...
    {"\fclr", "clr", false, "", "clr", "", "", PARSE_ARGUMENT, LINE_OK, "", {0x00}},
    {"\r\n\t LOOP: nop",
     "LOOP: nop",
     true,
     "LOOP",
     "nop",
     "",
     "",
     PARSE_ARGUMENT,
     LINE_OK,
     "",
     {0x5F}},
    // ... but inside the line only spaces and tabs separate tokens.
    {"clr\r",
     "clr\r",
     false,
     "",
     "clr\r",
     "",
     "",
     PARSE_ARGUMENT,
     LINE_ERROR,
     UnknownMnemonic("clr\r"),
     {}},
    {"add\v#5",
     "add\v#5",
     false,
     "",
     "add\v#5",
     "",
     "",
     PARSE_ARGUMENT,
     LINE_ERROR,
     UnknownMnemonic("add\v#5"),
     {}},
    {"clr\0"s,
     "clr\0"s,
     false,
     "",
     "clr\0"s,
     "",
     "",
     PARSE_ARGUMENT,
     LINE_ERROR,
     UnknownMnemonic("clr\0"s),
     {}},
};

std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch >= 0x7F) {
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\x%02X", ch);
      out += buffer;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

TEST(TokenizerTest, SplitsEveryLineShape) {
  for (const CShapeCase& c : SHAPE_CASES) {
    SCOPED_TRACE("line \"" + Printable(c.m_strText) + "\"");
    CLabelTable labels;
    const CSourceLine line(c.m_strText, labels, 0, LINE_ADDRESS, -1);
    EXPECT_EQ(line.GetText(), c.m_strText);
    EXPECT_EQ(line.GetLine(), c.m_strLine);
    EXPECT_EQ(line.GetLabel(), c.m_strLabel);
    EXPECT_EQ(line.GetMnemonic(), c.m_strMnemonic);
    EXPECT_EQ(line.GetArgument(), c.m_strArgument);
    EXPECT_EQ(line.GetComment(), c.m_strComment);
    EXPECT_EQ(line.GetState(), c.m_nState);
    EXPECT_EQ(line.GetStatus(), c.m_nStatus);
    EXPECT_EQ(line.GetError(), c.m_strError);
    EXPECT_EQ(CodeOf(line), c.m_code);
    EXPECT_EQ(line.GetOrigin(), -1);
    EXPECT_EQ(line.GetAddress(), LINE_ADDRESS);

    // None of these lines uses a label, so only a definition enters the table.
    if (c.m_bDefinesLabel) {
      ASSERT_EQ(labels.GetUpperBound(), 0);
      EXPECT_EQ(labels.GetLabelName(0), c.m_strLabel);
      EXPECT_EQ(labels.GetLabelAddress(0), LINE_ADDRESS);
      EXPECT_TRUE(labels.IsLabelDefined(c.m_strLabel));
      EXPECT_EQ(labels.ElementAt(0).GetRefUpperBound(), -1);
    } else {
      EXPECT_EQ(labels.GetUpperBound(), -1);
    }
  }
}

TEST(TokenizerTest, LabelTakesTheOriginUnlessItIsMinusOne) {
  struct CCase {
    int32_t m_nAddress;
    int32_t m_nOrigin;
    int32_t m_nLabel;
  };
  const CCase cases[] = {
      {0x20, -1, 0x20}, {0x20, 0x100, 0x100}, {0x20, 0, 0}, {0x20, -5, -5}, {-1, -1, -1},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE("address " + std::to_string(c.m_nAddress) + ", origin " +
                 std::to_string(c.m_nOrigin));
    CLabelTable labels;
    const CSourceLine line("HERE: clr", labels, 3, c.m_nAddress, c.m_nOrigin);
    int32_t address = 0x5A5A;
    ASSERT_EQ(labels.LookupLabel("HERE", address), 0);
    EXPECT_EQ(address, c.m_nLabel);
    EXPECT_EQ(line.GetOrigin(), c.m_nOrigin);
    EXPECT_EQ(line.GetAddress(), c.m_nAddress);
    EXPECT_EQ(line.GetError(), "");
    EXPECT_EQ(CodeOf(line), std::vector<uint8_t>{0x00});
  }
}

TEST(TokenizerTest, LabelIsDefinedBeforeItsOwnLineIsEncoded) {
  CLabelTable labels;
  const CSourceLine line("SELF: add #SELF", labels, 5, 0x30, -1);
  // Found as already defined: a backward use, the long form with the value 0x30.
  EXPECT_EQ(CodeOf(line), (std::vector<uint8_t>{0x20, 0x30}));
  EXPECT_EQ(line.GetStatus(), LINE_OK);
  ASSERT_EQ(labels.GetUpperBound(), 0);
  ExpectRefs(labels.ElementAt(0), {{5, 1, REF_IMMEDIATE, 0x30}});
}

TEST(TokenizerTest, FirstLineAfterOrgDefinesALabelUsedBeforeAtTheOrigin) {
  // ldj FWD / jmp FWD / .ORG $40 / FWD: add #FWD, as the first pass hands them in.
  CLabelTable labels;
  const CSourceLine first("ldj FWD", labels, 0, 0, -1);
  const CSourceLine second("jmp FWD", labels, 1, 2, -1);
  const CSourceLine third("FWD: add #FWD", labels, 2, 0x40, 0x40);

  // Uses before the definition get the value 0.
  EXPECT_EQ(CodeOf(first), (std::vector<uint8_t>{0x40, 0x00}));
  EXPECT_EQ(CodeOf(second), std::vector<uint8_t>{0x58});

  // The first definition after uses is no second definition.
  EXPECT_EQ(third.GetLabel(), "FWD");
  EXPECT_EQ(third.GetOrigin(), 0x40);
  EXPECT_EQ(third.GetError(), "");
  EXPECT_EQ(third.GetStatus(), LINE_OK);
  EXPECT_EQ(CodeOf(third), (std::vector<uint8_t>{0x20, 0x40}));

  ASSERT_EQ(labels.GetUpperBound(), 0);
  EXPECT_EQ(labels.GetLabelName(0), "FWD");
  EXPECT_EQ(labels.GetLabelAddress(0), 0x40);
  EXPECT_TRUE(labels.IsLabelDefined("FWD"));
  ExpectRefs(labels.ElementAt(0),
             {{0, 0, REF_LDJ, 0}, {1, 0, REF_DIRECTPAGE, 2}, {2, 1, REF_IMMEDIATE, 0x40}});
}

TEST(TokenizerTest, SecondDefinitionWarnsAndReplacesTheAddress) {
  CLabelTable labels;
  const CSourceLine first("TWICE: clr", labels, 0, 0x10, -1);
  const CSourceLine second("TWICE: nop", labels, 1, 0x11, -1);
  const CSourceLine third("TWICE:", labels, 2, 0x12, 0x12);
  const CSourceLine otherCase("twice: clr", labels, 3, 0x13, -1);

  EXPECT_EQ(first.GetError(), "");
  for (const CSourceLine* line : {&second, &third}) {
    EXPECT_EQ(line->GetError(), DefinedTwice("TWICE"));
    EXPECT_EQ(line->GetStatus(), LINE_OK);
  }
  // A warning does not stop the encoding.
  EXPECT_EQ(CodeOf(second), std::vector<uint8_t>{0x5F});
  EXPECT_EQ(otherCase.GetError(), "");

  ASSERT_EQ(labels.GetUpperBound(), 1);
  EXPECT_EQ(labels.GetLabelName(0), "TWICE");
  EXPECT_EQ(labels.GetLabelAddress(0), 0x12);
  EXPECT_EQ(labels.GetLabelName(1), "twice");
  EXPECT_EQ(labels.GetLabelAddress(1), 0x13);

  // The empty name of a lone colon is a name like any other.
  const CSourceLine colon("::", labels, 4, 0x14, -1);  // label ":"
  const CSourceLine lone(":", labels, 5, 0x15, -1);
  const CSourceLine loneAgain(":", labels, 6, 0x16, -1);
  EXPECT_EQ(colon.GetError(), "");
  EXPECT_EQ(lone.GetError(), "");
  EXPECT_EQ(loneAgain.GetError(), DefinedTwice(""));
  int32_t address = 0;
  ASSERT_EQ(labels.LookupLabel("", address), 0);
  EXPECT_EQ(address, 0x16);
  ASSERT_EQ(labels.LookupLabel(":", address), 0);
  EXPECT_EQ(address, 0x14);
}

TEST(TokenizerTest, LaterMessagesReplaceTheSecondDefinitionWarning) {
  struct CCase {
    std::string m_strText;
    int32_t m_nStatus;
    std::string m_strError;
  };
  const CCase cases[] = {
      {"D: foo", LINE_ERROR, UnknownMnemonic("foo")},
      {"D: E: clr", LINE_ERROR, MnemonicColon("E:")},
      {"D: clr x:", LINE_ERROR, ArgumentColon("x:")},
      {"D: add #300", LINE_RANGE_ERROR, "***Syntax Error: Immediate Argument greater than 255."},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    CLabelTable labels;
    const CSourceLine first("D: clr", labels, 0, 0x10, -1);
    const CSourceLine again(c.m_strText, labels, 1, 0x11, -1);
    EXPECT_EQ(again.GetStatus(), c.m_nStatus);
    EXPECT_EQ(again.GetError(), c.m_strError);
    EXPECT_EQ(again.GetLength(), 0);
    // The address is replaced all the same.
    EXPECT_EQ(labels.GetLabelAddress(0), 0x11);
    EXPECT_EQ(labels.GetUpperBound(), 0);
  }
}

}  // namespace
