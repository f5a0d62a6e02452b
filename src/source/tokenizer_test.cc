// The line tokenizer: how a line is split into its fields, and which messages a
// misplaced token gives.
#include "source/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/messages.h"
#include "message_line.h"

namespace {

using namespace epromasm;
using namespace std::string_literals;
using enum LineStatus;
using enum ParseState;

std::string MnemonicColon(const std::string& token) {
  return ListingMessageLine(TrailingColonMessage("Mnemonic", token));
}

std::string ArgumentColon(const std::string& token) {
  return ListingMessageLine(TrailingColonMessage("Argument", token));
}

struct CShapeCase {
  std::string m_strText;
  std::string m_strLine;  // the text without its leading white space
  bool m_bDefinesLabel;
  std::string m_strLabel;
  std::string m_strMnemonic;
  std::string m_strArgument;
  std::string m_strComment;
  ParseState m_eState;
  LineStatus m_eStatus;
  std::string m_strError;
};

const CShapeCase SHAPE_CASES[] = {
    // Empty and blank lines are not scanned.
    {"", "", false, "", "", "", "", PARSE_LABEL, LINE_OK, ""},
    {" \t  \t", "", false, "", "", "", "", PARSE_LABEL, LINE_OK, ""},
    {"\f\r\n\v ", "", false, "", "", "", "", PARSE_LABEL, LINE_OK, ""},
    // Comment only.
    {"; a note: with a colon", "; a note: with a colon", false, "", "", "",
     "; a note: with a colon", PARSE_DONE, LINE_OK, ""},
    {"\t  ;x", ";x", false, "", "", "", ";x", PARSE_DONE, LINE_OK, ""},
    // Label only, a lone colon, a mnemonic spelled as a label.
    {"START:", "START:", true, "START", "", "", "", PARSE_MNEMONIC, LINE_OK, ""},
    {"START: \t ", "START: \t ", true, "START", "", "", "", PARSE_MNEMONIC, LINE_OK, ""},
    {":", ":", true, "", "", "", "", PARSE_MNEMONIC, LINE_OK, ""},
    {"clr:", "clr:", true, "clr", "", "", "", PARSE_MNEMONIC, LINE_OK, ""},
    {"L: ; c", "L: ; c", true, "L", "", "", "; c", PARSE_DONE, LINE_OK, ""},
    // Mnemonic, argument, comment.
    {"clr", "clr", false, "", "clr", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"clr  \t", "clr  \t", false, "", "clr", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"clr ;x y", "clr ;x y", false, "", "clr", "", ";x y", PARSE_DONE, LINE_OK, ""},
    {"add #5", "add #5", false, "", "add", "#5", "", PARSE_COMMENT, LINE_OK, ""},
    {"LOOP: add #5 ; five", "LOOP: add #5 ; five", true, "LOOP", "add", "#5", "; five", PARSE_DONE,
     LINE_OK, ""},
    // Tabs separate like spaces.
    {"LOOP:\tadd\t\t#5\t;\tfive", "LOOP:\tadd\t\t#5\t;\tfive", true, "LOOP", "add", "#5", ";\tfive",
     PARSE_DONE, LINE_OK, ""},
    {" \t LOOP: \t add \t #5", "LOOP: \t add \t #5", true, "LOOP", "add", "#5", "", PARSE_COMMENT,
     LINE_OK, ""},
    // A ';' inside a token is part of it; the decimal value stops at it.
    {"add #5;9", "add #5;9", false, "", "add", "#5;9", "", PARSE_COMMENT, LINE_OK, ""},
    {"clr;x", "clr;x", false, "", "clr;x", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"A;B: clr", "A;B: clr", true, "A;B", "clr", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    // A colon not at the end of the first token makes no label.
    {"L:;c", "L:;c", false, "", "L:;c", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"a:b", "a:b", false, "", "a:b", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    // Colons in the mnemonic and argument places.
    {"START: LOOP: clr", "START: LOOP: clr", true, "START", "", "clr", "", PARSE_COMMENT,
     LINE_ERROR, MnemonicColon("LOOP:")},
    {"L: :", "L: :", true, "L", "", "", "", PARSE_ARGUMENT, LINE_ERROR, MnemonicColon(":")},
    {"clr x:", "clr x:", false, "", "clr", "", "", PARSE_COMMENT, LINE_ERROR, ArgumentColon("x:")},
    {"A: B: C: D E", "A: B: C: D E", true, "A", "", "", " E", PARSE_DONE, LINE_ERROR,
     ArgumentColon("C:")},
    // An unknown mnemonic is not the tokenizer's business; a misplaced token is.
    {"foo x:", "foo x:", false, "", "foo", "", "", PARSE_COMMENT, LINE_ERROR, ArgumentColon("x:")},
    // A word after the argument is dropped; only what follows it is comment.
    {"add #5 extra more text", "add #5 extra more text", false, "", "add", "#5", " more text",
     PARSE_DONE, LINE_OK, ""},
    {"add #5 extra", "add #5 extra", false, "", "add", "#5", "", PARSE_DONE, LINE_OK, ""},
    {"add #5 extra\t;x", "add #5 extra\t;x", false, "", "add", "#5", "\t;x", PARSE_DONE, LINE_OK,
     ""},
    {"add #5 x: y", "add #5 x: y", false, "", "add", "#5", " y", PARSE_DONE, LINE_OK, ""},
    {"add #5  ;x: y", "add #5  ;x: y", false, "", "add", "#5", ";x: y", PARSE_DONE, LINE_OK, ""},
    // Leading white space of every kind is trimmed ...
    {"\fclr", "clr", false, "", "clr", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"\r\n\t LOOP: nop", "LOOP: nop", true, "LOOP", "nop", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    // ... but inside the line only spaces and tabs separate tokens.
    {"clr\r", "clr\r", false, "", "clr\r", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"add\v#5", "add\v#5", false, "", "add\v#5", "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"clr\0"s, "clr\0"s, false, "", "clr\0"s, "", "", PARSE_ARGUMENT, LINE_OK, ""},
    {"add\n#5 \0x\r ; c"s, "add\n#5 \0x\r ; c"s, false, "", "add\n#5", "\0x\r"s, "; c", PARSE_DONE,
     LINE_OK, ""},
};

std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto ch = static_cast<unsigned char>(c);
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
    const CLineFields fields = TokenizeLine(c.m_strText);
    EXPECT_EQ(fields.m_spanLine.Of(c.m_strText), c.m_strLine);
    EXPECT_EQ(fields.m_bHasLabel, c.m_bDefinesLabel);
    EXPECT_EQ(fields.m_spanLabel.Of(c.m_strText), c.m_strLabel);
    EXPECT_EQ(fields.m_spanMnemonic.Of(c.m_strText), c.m_strMnemonic);
    EXPECT_EQ(fields.m_spanArgument.Of(c.m_strText), c.m_strArgument);
    EXPECT_EQ(fields.m_spanComment.Of(c.m_strText), c.m_strComment);
    EXPECT_EQ(fields.m_eState, c.m_eState);
    EXPECT_EQ(fields.m_eStatus, c.m_eStatus);
    EXPECT_EQ(ListingMessageLine(TokenErrorMessage(fields, c.m_strText)), c.m_strError);
  }
}

// A line of a source text is split alike, whatever of its text's characters
// follows it, and nothing past that character is read (which AddressSanitizer
// would catch: the line ends its buffer but for that one character).
TEST(TokenizerTest, ALineOfASourceTextSplitsAlike) {
  for (const CShapeCase& c : SHAPE_CASES) {
    for (const char after : {'\n', '\r', '\0'}) {
      SCOPED_TRACE("line \"" + Printable(c.m_strText) + "\" followed by " +
                   Printable(std::string(1, after)));
      const auto text = std::make_unique<char[]>(c.m_strText.size() + 1);
      std::memcpy(text.get(), c.m_strText.data(), c.m_strText.size());
      text[c.m_strText.size()] = after;
      const std::string_view line(text.get(), c.m_strText.size());
      const CLineFields fields = TokenizeSourceLine(line);
      EXPECT_EQ(fields.m_spanLine.Of(line), c.m_strLine);
      EXPECT_EQ(fields.m_bHasLabel, c.m_bDefinesLabel);
      EXPECT_EQ(fields.m_spanLabel.Of(line), c.m_strLabel);
      EXPECT_EQ(fields.m_spanMnemonic.Of(line), c.m_strMnemonic);
      EXPECT_EQ(fields.m_spanArgument.Of(line), c.m_strArgument);
      EXPECT_EQ(fields.m_spanComment.Of(line), c.m_strComment);
      EXPECT_EQ(fields.m_eState, c.m_eState);
      EXPECT_EQ(fields.m_eStatus, c.m_eStatus);
      EXPECT_EQ(ListingMessageLine(TokenErrorMessage(fields, line)), c.m_strError);
    }
  }
}

// A line of any length is split whole: fields far into it keep their place.
TEST(TokenizerTest, FieldsPastAnyColumnKeepTheirPlace) {
  const std::string text = "here: " + std::string(70000, ' ') + "clr #5 ; far out";
  const CLineFields fields = TokenizeLine(text);
  EXPECT_EQ(fields.m_spanLabel.Of(text), "here");
  EXPECT_EQ(fields.m_spanMnemonic.m_nStart, 70006u);
  EXPECT_EQ(fields.m_spanMnemonic.Of(text), "clr");
  EXPECT_EQ(fields.m_spanArgument.m_nStart, 70010u);
  EXPECT_EQ(fields.m_spanArgument.Of(text), "#5");
  EXPECT_EQ(fields.m_spanComment.Of(text), "; far out");
  EXPECT_EQ(fields.m_eState, PARSE_DONE);

  const std::string misplaced = std::string(100000, '\t') + "clr x:";
  const CLineFields bad = TokenizeLine(misplaced);
  EXPECT_EQ(bad.m_spanError.m_nStart, 100004u);
  EXPECT_EQ(bad.m_spanError.Of(misplaced), "x:");
}

}  // namespace
