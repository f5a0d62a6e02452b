// The fields of each line as semantic tokens, in UTF-16 units.
#include "lsp/semantic_tokens.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace epromasm;
using enum TokenType;

struct CExpectedToken {
  uint32_t m_nLine, m_nStart, m_nLength;
  TokenType m_eType;
};

// The tokens, in order, are the expected ones.
void ExpectTokens(const std::vector<CSemanticToken>& tokens,
                  std::span<const CExpectedToken> expected) {
  ASSERT_EQ(tokens.size(), expected.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tokens[i].m_nLine, expected[i].m_nLine);
    EXPECT_EQ(tokens[i].m_nStart, expected[i].m_nStart);
    EXPECT_EQ(tokens[i].m_nLength, expected[i].m_nLength);
    EXPECT_EQ(tokens[i].m_eType, expected[i].m_eType);
  }
}

TEST(FindSemanticTokens, EveryFieldOfEveryLine) {
  const CDocument document(
      "start:  clr  ; go\n"       // 0
      "\t.ORG $10 ; top\n"        // 1
      "\tjmp start\n"             // 2
      "\tadd #5 extra words\n"    // 3: all after the argument is comment
      "\tsta [i]\n"               // 4
      "\tinp $G\n"                // 5: no number
      "\xc3\xa9t\xc3\xa9: nop\n"  // 6: "été"
      "; whole line\n"            // 7
      "\t.SIZE x\n"               // 8: a value that is no number
      "\tldj #start ; ok\r\n"     // 9
      "only:\t; note\n",          // 10: a label and a comment
      1);
  const CExpectedToken expected[] = {
      {0, 0, 5, TOKEN_LABEL},     {0, 8, 3, TOKEN_MNEMONIC},  {0, 13, 4, TOKEN_COMMENT},
      {1, 1, 4, TOKEN_DIRECTIVE}, {1, 6, 3, TOKEN_NUMBER},    {1, 10, 5, TOKEN_COMMENT},
      {2, 1, 3, TOKEN_MNEMONIC},  {2, 5, 5, TOKEN_LABEL},     {3, 1, 3, TOKEN_MNEMONIC},
      {3, 5, 2, TOKEN_NUMBER},    {3, 8, 11, TOKEN_COMMENT},  {4, 1, 3, TOKEN_MNEMONIC},
      {5, 1, 3, TOKEN_MNEMONIC},  {6, 0, 3, TOKEN_LABEL},     {6, 5, 3, TOKEN_MNEMONIC},
      {7, 0, 12, TOKEN_COMMENT},  {8, 1, 5, TOKEN_DIRECTIVE}, {9, 1, 3, TOKEN_MNEMONIC},
      {9, 6, 5, TOKEN_LABEL},     {9, 12, 4, TOKEN_COMMENT},  {10, 0, 4, TOKEN_LABEL},
      {10, 6, 6, TOKEN_COMMENT},
  };
  ExpectTokens(FindSemanticTokens(document), expected);
}

// The data lines' names as the directives', each .BYTE item as what it is.
TEST(FindSemanticTokens, DataLines) {
  const CDocument document(
      "N: .EQU 4 ; n\n"       // 0
      "\t.BYTE 1,N,zz,$G\n",  // 1: zz is never defined, an error: no token; $G is no number
      1);
  const CExpectedToken expected[] = {
      {0, 0, 1, TOKEN_LABEL},    {0, 3, 4, TOKEN_DIRECTIVE}, {0, 8, 1, TOKEN_NUMBER},
      {0, 10, 3, TOKEN_COMMENT}, {1, 1, 5, TOKEN_DIRECTIVE}, {1, 7, 1, TOKEN_NUMBER},
      {1, 9, 1, TOKEN_LABEL},
  };
  ExpectTokens(FindSemanticTokens(document), expected);
}

TEST(EncodeSemanticTokens, EachTokenRelativeToTheOneBefore) {
  const std::vector<CSemanticToken> tokens = {{0, 2, 3, TOKEN_MNEMONIC},
                                              {0, 7, 4, TOKEN_NUMBER},
                                              {3, 1, 2, TOKEN_COMMENT},
                                              {3, 5, 1, TOKEN_DIRECTIVE}};
  EXPECT_EQ(EncodeSemanticTokens(tokens)["data"],
            CJson::array({0, 2, 3, 1, 0, 0, 5, 4, 2, 0, 3, 1, 2, 3, 0, 0, 4, 1, 4, 0}));
  EXPECT_EQ(EncodeSemanticTokens({})["data"], CJson::array());
}

}  // namespace

namespace {

// A comment that a lone '\r' breaks in the client's lines is a token on each.
TEST(FindSemanticTokens, ATokenBrokenByALoneCarriageReturn) {
  const CDocument document("\tnop ; a\rbc\n\tnop\n", 1);
  const CExpectedToken expected[] = {
      {0, 1, 3, TOKEN_MNEMONIC},
      {0, 5, 3, TOKEN_COMMENT},
      {1, 0, 2, TOKEN_COMMENT},
      {2, 1, 3, TOKEN_MNEMONIC},
  };
  ExpectTokens(FindSemanticTokens(document), expected);
}

}  // namespace

namespace {

// An expression's operators, parentheses and '*' among its names and a
// .BYTE line's numbers, in text order; those of a .ORG value too.
TEST(FindSemanticTokens, TheOperatorsOfExpressions) {
  const CDocument document(
      "N:\t.EQU 2*3\n"     // 0
      "\tadd #N+(1)\n"     // 1
      "\t.BYTE <N,2\n"     // 2
      "\tldj *+2\n"        // 3: '*' the line's address
      "\t.ORG N*2 ; o\n",  // 4
      1);
  const CExpectedToken expected[] = {
      {0, 0, 1, TOKEN_LABEL},     {0, 3, 4, TOKEN_DIRECTIVE}, {0, 9, 1, TOKEN_OPERATOR},
      {1, 1, 3, TOKEN_MNEMONIC},  {1, 6, 1, TOKEN_LABEL},     {1, 7, 1, TOKEN_OPERATOR},
      {1, 8, 1, TOKEN_OPERATOR},  {1, 10, 1, TOKEN_OPERATOR}, {2, 1, 5, TOKEN_DIRECTIVE},
      {2, 7, 1, TOKEN_OPERATOR},  {2, 8, 1, TOKEN_LABEL},     {2, 10, 1, TOKEN_NUMBER},
      {3, 1, 3, TOKEN_MNEMONIC},  {3, 5, 1, TOKEN_OPERATOR},  {3, 6, 1, TOKEN_OPERATOR},
      {4, 1, 4, TOKEN_DIRECTIVE}, {4, 6, 1, TOKEN_LABEL},     {4, 7, 1, TOKEN_OPERATOR},
      {4, 10, 3, TOKEN_COMMENT},
  };
  ExpectTokens(FindSemanticTokens(document), expected);
  EXPECT_EQ(LSP_TOKEN_TYPE_NAMES[static_cast<size_t>(TOKEN_OPERATOR)], "operator");
}

}  // namespace

namespace {

// A program of two files: the include line's quoted name is a string, a
// name of another form is not; each document has the tokens of its own
// lines, the included one as part of the including one's analysis.
TEST(FindSemanticTokens, EachFileOfAProgramItsOwnLines) {
  CProgramSource source;
  source.m_strPath = "main.asm";
  source.m_strIdentity = "main";
  source.m_reader = [](const std::string& path) {
    return path == "lib.asm" ? CFileContents{0, "L:\tnop\n\t.ORG $10\n", "lib"}
                             : CFileContents{ENOENT, {}, {}};
  };
  CDocument main("\t.INCLUDE \"lib.asm\" ; c\n\tnop\n\t.INCBIN lib\n", 1, nullptr);
  main.Analyse(source);
  CDocument lib("L:\tnop\n\t.ORG $10\n", 1, nullptr);
  lib.Join(main.GetProgram(), 1);
  const CExpectedToken mainTokens[] = {
      {0, 1, 8, TOKEN_DIRECTIVE}, {0, 10, 9, TOKEN_STRING},   {0, 20, 3, TOKEN_COMMENT},
      {1, 1, 3, TOKEN_MNEMONIC},  {2, 1, 7, TOKEN_DIRECTIVE},
  };
  ExpectTokens(FindSemanticTokens(main), mainTokens);
  const CExpectedToken libTokens[] = {
      {0, 0, 1, TOKEN_LABEL},
      {0, 3, 3, TOKEN_MNEMONIC},
      {1, 1, 4, TOKEN_DIRECTIVE},
      {1, 6, 3, TOKEN_NUMBER},
  };
  ExpectTokens(FindSemanticTokens(lib), libTokens);
  EXPECT_EQ(LSP_TOKEN_TYPE_NAMES[static_cast<size_t>(TOKEN_STRING)], "string");
}

}  // namespace
