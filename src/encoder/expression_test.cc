/*
 * Drives expression texts through ParseExpression and EvaluateExpression and checks the status,
 * the value and the recorded spans. A helper joins the two halves: it parses a text, turns the
 * names found into a list of values in written order, and evaluates with that list and an address
 * for '*'. Tables of cases cover precedence, 32-bit limits, the order in which problems are met,
 * and texts that must be refused. Separate tests look at what parsing alone records, at telling a
 * number from an expression, and at extreme nesting.
 */
#include "encoder/expression.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace epromasm;

// Names in the cases: L is $12FF, TBL 9, A 1, B -1 (a name's value goes in
// by its position in the text, so the cases look them up by name).
int32_t ValueOfName(std::string_view name) {
  if (name == "L") {
    return 0x12FF;
  }
  if (name == "TBL") {
    return 9;
  }
  if (name == "A") {
    return 1;
  }
  if (name == "B") {
    return -1;
  }
  // Unlisted names count as 0, which is why "12ab+1" comes out as 1.
  return 0;
}

// Values go in by position, one per entry of m_names, so a name written twice is pushed twice.
// With the default star of 11, "*-2" gives 9 and "2**" gives 22.
CExprValue Evaluate(const std::string& text, int32_t star = 0x0B) {
  const CExpression expression = ParseExpression(text);
  std::vector<int32_t> values;
  // The spans are offsets, so they must be applied to the same text that was parsed. After a
  // failed parse the list does not matter: EvaluateExpression returns the parse status before
  // using it.
  for (const CTextSpan name : expression.m_names) {
    values.push_back(ValueOfName(name.Of(text)));
  }
  return EvaluateExpression(expression, values, star);
}

// The value counts only with EXPR_OK; the 0 in a failing row is a filler.
struct CValueCase {
  std::string m_strText;
  ExprStatus m_eStatus;
  int32_t m_nValue;
};

TEST(ExpressionTest, ValuesByPrecedenceAndAtThe32BitEdges) {
  using enum ExprStatus;
  // Grouping decides many of these. "<L+1" is the low byte of $12FF+1 = $1300, so 0, while
  // "(<L)+1" is $FF+1 = $100. "1<<2+1" shifts by 3, since '+' binds tighter. "$FFFFFFFF" is taken
  // as the bit pattern of -1, so adding 1 gives 0 without overflow.
  const CValueCase cases[] = {
      // Terms.
      {"5+3", EXPR_OK, 8},
      {"$10+$0F", EXPR_OK, 0x1F},
      {"TBL+2", EXPR_OK, 11},
      {"*-2", EXPR_OK, 9},
      {"*", EXPR_OK, 0x0B},
      {"2**", EXPR_OK, 0x16},
      {"*+*", EXPR_OK, 0x16},
      {"12ab+1", EXPR_OK, 1},  // a name: it holds a letter
      // Precedence, tightest first, each level left to right.
      {"(1+2)*3", EXPR_OK, 9},
      {"1+2*3", EXPR_OK, 7},
      {"10-4-3", EXPR_OK, 3},
      {"64/4/2", EXPR_OK, 8},
      {"$F0>>4&7", EXPR_OK, 7},
      {"1<<2+1", EXPR_OK, 8},
      {"6&3^1", EXPR_OK, 3},
      {"4|1^1", EXPR_OK, 4},
      {"1|2&3", EXPR_OK, 3},
      {"-2*3", EXPR_OK, -6},
      {"--2", EXPR_OK, 2},
      {"~0", EXPR_OK, -1},
      {"-~0", EXPR_OK, 1},
      {"~-1+1", EXPR_OK, 1},
      // '<' and '>' take everything after them, up to ')' or the end.
      {"<TBL+1", EXPR_OK, 10},
      {"<L+1", EXPR_OK, 0},
      {"(<L)+1", EXPR_OK, 0x100},
      {">L*2", EXPR_OK, 0x25},
      {">L", EXPR_OK, 0x12},
      {"<$1234", EXPR_OK, 0x34},
      {">$1234", EXPR_OK, 0x12},
      {"1+<$1FF", EXPR_OK, 0x100},
      {"(>$1234)*2", EXPR_OK, 0x24},
      {"<-1", EXPR_OK, 0xFF},
      {">-1", EXPR_OK, 0xFF},
      {"-<1", EXPR_OK, -1},
      // Division rounds toward zero; the remainder takes the dividend's sign.
      {"-7/-2", EXPR_OK, 3},
      {"7%4", EXPR_OK, 3},
      {"-7/2", EXPR_OK, -3},
      {"-7%2", EXPR_OK, -1},
      {"7%-2", EXPR_OK, 1},
      // 32-bit two's complement.
      {"$FFFFFFFF+1", EXPR_OK, 0},
      {"$7FFFFFFF+1", EXPR_TOO_LARGE, 0},
      {"$80000000-1", EXPR_TOO_LARGE, 0},
      {"-$80000000", EXPR_TOO_LARGE, 0},
      {"-2147483648+0", EXPR_TOO_LARGE, 0},  // the term 2147483648 does not fit
      {"2147483647+0", EXPR_OK, INT32_MAX},
      {"-2147483647-1", EXPR_OK, INT32_MIN},
      {"$80000000/-1", EXPR_TOO_LARGE, 0},
      {"$80000000%-1", EXPR_OK, 0},
      {"65536*32768", EXPR_TOO_LARGE, 0},
      {"65536*32767", EXPR_OK, 65536 * 32767},
      {"1<<31", EXPR_OK, INT32_MIN},
      {"1<<32", EXPR_SHIFT_RANGE, 0},
      {"1<<-1", EXPR_SHIFT_RANGE, 0},
      {"-8>>1", EXPR_OK, -4},
      {"$80000000>>31", EXPR_OK, -1},
      {"3<<30", EXPR_OK, INT32_MIN | (1 << 30)},
      {"B&$FF", EXPR_OK, 0xFF},
      {"1/0", EXPR_DIVIDE_BY_ZERO, 0},
      {"1%0", EXPR_DIVIDE_BY_ZERO, 0},
      {"A/(B+1)", EXPR_DIVIDE_BY_ZERO, 0},
      // Left operand before right, operator after both.
      {"1/0+(1<<40)", EXPR_DIVIDE_BY_ZERO, 0},
      {"(1<<40)/0", EXPR_SHIFT_RANGE, 0},
      {"($7FFFFFFF+1)/0", EXPR_TOO_LARGE, 0},
      // A number term beyond 32 bits is met where it stands, before a syntax error further on.
      {"$100000000+(", EXPR_TOO_LARGE, 0},
      {"(+$100000000", EXPR_SYNTAX, 0},
  };
  for (const CValueCase& c : cases) {
    const CExprValue value = Evaluate(c.m_strText);
    EXPECT_EQ(value.m_eStatus, c.m_eStatus) << c.m_strText;
    if (c.m_eStatus == ExprStatus::EXPR_OK) {
      EXPECT_EQ(value.m_nValue, c.m_nValue) << c.m_strText;
    }
  }
}

// '*' is a term or an operator depending on where it stands: "2**" is 2 times the address, but
// "2***" and "**" end with an operator that lacks its right operand. '<' and '>' are prefixes
// only, so "X<Y" fails, and so does a blank inside the text.
TEST(ExpressionTest, RefusesWhatDoesNotParse) {
  const char* const texts[] = {
      "+5",   "5+",   "<<X", "X<Y",   "X>Y",  "()",    "(1",     "1)",   "1+()",
      "**",   "2***", "$+1", "$1G+1", "5#+1", "[i]+1", "X[1]+1", "1(2)", "(1)(2)",
      "~",    "1~2",  "/2",  "1//2",  "1+*2", "&1",    "|1",     "^1",   "%1",
      "1 +2", "*(",   ">",   "<",     ")",    "((1)",  "X+Y)",   "1&&2", "1||2",
  };
  for (const char* text : texts) {
    EXPECT_EQ(ParseExpression(text).m_eStatus, ExprStatus::EXPR_SYNTAX) << text;
    // Evaluating must hand on the parse status unchanged instead of working on partial nodes.
    EXPECT_EQ(Evaluate(text).m_eStatus, ExprStatus::EXPR_SYNTAX) << text;
  }
}

TEST(ExpressionTest, KeepsEveryNameAndOperatorWhereItStands) {
  const std::string text = "<(TBL+LATER*2)-TBL";
  const CExpression expression = ParseExpression(text);
  ASSERT_TRUE(expression.IsRead());
  std::vector<std::string> names;
  for (const CTextSpan span : expression.m_names) {
    names.emplace_back(span.Of(text));
  }
  // Names stay in written order with repeats kept, and LATER needs no value to be parsed.
  EXPECT_EQ(names, (std::vector<std::string>{"TBL", "LATER", "TBL"}));
  EXPECT_EQ(expression.m_names[1].m_nStart, 6u);
  std::vector<std::string> operators;
  for (const CTextSpan span : expression.m_operators) {
    operators.emplace_back(span.Of(text));
  }
  EXPECT_EQ(operators, (std::vector<std::string>{"<", "(", "+", "*", ")", "-"}));
  // The '*' here multiplies; only one standing as a term sets the flag.
  EXPECT_FALSE(expression.m_bHasStar);
  EXPECT_FALSE(expression.m_bLeadingZero);

  const std::string shifts = "*<<$02>>1";
  const CExpression star = ParseExpression(shifts);
  ASSERT_TRUE(star.IsRead());
  EXPECT_TRUE(star.m_bHasStar);
  EXPECT_TRUE(star.m_bLeadingZero);
  // An assert, because the entries are indexed right after. The three are the '*' term, "<<" and
  // ">>"; a shift is one span of length 2.
  ASSERT_EQ(star.m_operators.size(), 3u);
  EXPECT_EQ(star.m_operators[1].m_nStart, 1u);
  EXPECT_EQ(star.m_operators[1].m_nLength, 2u);
  EXPECT_TRUE(star.m_names.empty());
}

// A leading minus before plain decimal digits still makes a number, but "-$5" and "--5" are
// expressions. The test is not whether the text parses: a lone "-" counts as an expression too.
TEST(ExpressionTest, TellsAnExpressionFromANumber) {
  struct CCase {
    const char* m_pText;
    bool m_bExpression;
  };
  const CCase cases[] = {
      {"-5", false},  {"$1F", false}, {"LABEL", false}, {"[i]", false}, {"5", false},
      {"-5+1", true}, {"a-b", true},  {"*", true},      {"<X", true},   {"(1)", true},
      {"~1", true},   {"1^2", true},  {"1|2", true},    {"1&2", true},  {"7%4", true},
      {"--5", true},  {"-$5", true},  {"-", true},
  };
  for (const CCase& c : cases) {
    EXPECT_EQ(IsExpressionText(c.m_pText), c.m_bExpression) << c.m_pText;
  }
}

TEST(ExpressionTest, NestsDeeperThanAnyCallStackWould) {
  // The depth must stay even: 200000 minus signs cancel out and leave 1+2 = 3, where an odd count
  // would give 1-2 = -1. Reading by recursion would risk running out of stack here.
  const size_t depth = 200000;
  const std::string text =
      std::string(depth, '(') + "1" + std::string(depth, ')') + "+" + std::string(depth, '-') + "2";
  const CExprValue value = Evaluate(text);
  EXPECT_EQ(value.m_eStatus, ExprStatus::EXPR_OK);
  EXPECT_EQ(value.m_nValue, 3);
}

}  // namespace
