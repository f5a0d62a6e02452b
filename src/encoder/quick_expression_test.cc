// The one-pass reading against the general one, over many generated texts:
// it either declines or gives exactly the general reading's value, names and
// flags; and it declines only where it has to.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "encoder/expression.h"
#include "symbols/label_table.h"

namespace {

using namespace epromasm;

// Names with a value, and names known to have none yet (the lookup refuses
// them, as a name defined further down is refused).
const std::map<std::string, int32_t, std::less<>> DEFINED = {
    {"K", 16},          {"L0192", 0x0192}, {"M", -1},  {"BIG", 0x7FFFFFFF},
    {"LOW", INT32_MIN}, {"Z", 0},          {"A1", 1},  {"W", 255},
    {"X", 0x12345678},  {"S", 31},         {"N", -32}, {"Q", 0x10000},
};
const std::vector<std::string> UNDEFINED = {"FWD", "U2", "NOWHERE"};

// The table the cases read: every name of DEFINED with its value, FWD only
// used so far; the others never seen.
CLabelTable MakeTable() {
  CLabelTable labels;
  labels.RecordUse("FWD", 0, RefKind::REF_LDJ, 0);
  for (const auto& [name, value] : DEFINED) {
    labels.DefineLabel(name, value);
  }
  return labels;
}

// Texts from terms and operators in random nestings; now and then a piece
// that breaks it (a lone operator, a parenthesis too many or too few).
class CTextMaker {
 public:
  explicit CTextMaker(uint32_t seed) : m_random(seed) {}

  std::string Make() {
    std::string text = Expression(Pick(4));
    if (Pick(16) == 0) {  // cut short anywhere, down to nothing
      text.resize(Pick(static_cast<uint32_t>(text.size() + 1)));
    }
    if (Pick(8) == 0) {  // damaged
      const size_t at = Pick(static_cast<uint32_t>(text.size() + 1));
      static const char* const PIECES[] = {"(", ")", "+", "<", ">", "<<", "~",
                                           "*", "$", "[", "1", "K", "%",  "-"};
      text.insert(at, PIECES[Pick(std::size(PIECES))]);
    }
    return text;
  }

 private:
  uint32_t Pick(uint32_t count) { return static_cast<uint32_t>(m_random() % count); }

  std::string Term() {
    static const char* const NUMBERS[] = {
        "0",         "1",           "2",          "7",          "31",         "32",
        "255",       "999999999",   "1000000000", "2147483647", "2147483648", "4294967295",
        "0012",      "$0",          "$1F",        "$80",        "$0A",        "$7FFFFFFF",
        "$80000000", "$FFFFFFFF",   "$100000000", "$00000001F", "$",          "$G",
        "12A",       "99999999999", "$ff"};
    switch (Pick(6)) {
      case 0:
      case 1: {
        auto it = DEFINED.begin();
        std::advance(it, Pick(static_cast<uint32_t>(DEFINED.size())));
        return it->first;
      }
      case 2:
        return Pick(3) == 0 ? UNDEFINED[Pick(static_cast<uint32_t>(UNDEFINED.size()))] : "*";
      default:
        return NUMBERS[Pick(std::size(NUMBERS))];
    }
  }

  std::string Expression(uint32_t depth) {
    std::string text;
    static const char* const PREFIXES[] = {"-", "~", "<", ">"};
    while (Pick(4) == 0) {
      text += PREFIXES[Pick(4)];
    }
    if (depth > 0 && Pick(3) == 0) {
      text += "(" + Expression(depth - 1) + ")";
    } else {
      text += Term();
    }
    if (depth > 0 && Pick(3) != 0) {
      static const char* const BINARY[] = {"+", "-", "*", "/", "%", "<<", ">>", "&", "^", "|"};
      text += BINARY[Pick(std::size(BINARY))];
      text += Expression(depth - 1);
    }
    return text;
  }

  std::mt19937 m_random;
};

constexpr int32_t STAR = 0x0ABC;

// The general way's reading of a text and its value, each name of DEFINED
// with its value and any other as 0.
struct CGeneralReading {
  CExpression m_expression;
  CExprValue m_value;
  bool m_bForward = false;  // a name has no value
  bool m_bRoomy = false;    // within the one-pass reading's room
};

CGeneralReading ReadGenerally(const std::string& text) {
  CGeneralReading general;
  general.m_expression = ParseExpression(text);
  std::vector<int32_t> values;
  for (const CTextSpan name : general.m_expression.m_names) {
    const auto found = DEFINED.find(name.Of(text));
    general.m_bForward = general.m_bForward || found == DEFINED.end();
    values.push_back(found == DEFINED.end() ? 0 : found->second);
  }
  general.m_value = EvaluateExpression(general.m_expression, values, STAR);
  const CExpression& expression = general.m_expression;
  // 16: the reader's room (QUICK_ROOM in expression.cc), kept in step with it.
  general.m_bRoomy = expression.m_operators.size() < 16 && expression.m_nodes.size() < 16 &&
                     expression.m_names.size() <= CQuickExpression::MAX_NAMES;
  return general;
}

// The one-pass reading's flags and names, each with its entry in the table
// (NO_ENTRY for one never seen), as the general reading has them.
void ExpectNamesAndFlags(const CQuickExpression& quick, const CExpression& expression,
                         const std::string& text, const CLabelTable& labels) {
  EXPECT_EQ(quick.m_bHasStar, expression.m_bHasStar);
  EXPECT_EQ(quick.m_bLeadingZero, expression.m_bLeadingZero);
  ASSERT_EQ(quick.m_nNames, expression.m_names.size());
  for (size_t n = 0; n < quick.m_nNames; ++n) {
    const CTextSpan name = expression.m_names[n];
    EXPECT_EQ(quick.m_names[n].m_nStart, name.m_nStart);
    const size_t entry = labels.FindIndex(name.Of(text));
    EXPECT_EQ(quick.m_names[n].m_nEntry,
              entry == CLabelTable::NO_LABEL ? CQuickName::NO_ENTRY : entry);
  }
}

TEST(QuickExpression, DeclinesOrGivesWhatTheGeneralReadingGives) {
  CTextMaker maker(20270103);
  const CLabelTable labels = MakeTable();
  int taken = 0;
  int generalValued = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text = maker.Make();
    SCOPED_TRACE(text);
    const CGeneralReading general = ReadGenerally(text);
    const bool valued = general.m_expression.IsRead() && !general.m_bForward &&
                        general.m_value.m_eStatus == ExprStatus::EXPR_OK;
    CQuickExpression quick;
    if (!ReadExpressionQuickly(text, STAR, labels, quick)) {
      // Room aside, it declines only what the general way refuses or
      // cannot work out yet.
      EXPECT_FALSE(valued && general.m_bRoomy);
      generalValued += valued ? 1 : 0;
      continue;
    }
    ++taken;
    ++generalValued;
    ASSERT_TRUE(valued);
    EXPECT_EQ(quick.m_nValue, general.m_value.m_nValue);
    ExpectNamesAndFlags(quick, general.m_expression, text, labels);
  }
  // The texts reach both ways often enough for the comparison to mean something.
  EXPECT_GT(taken, 40000);
  RecordProperty("taken", taken);
  RecordProperty("valued", generalValued);
}

// Asked to take names without a value too: it reads every text the general
// way reads, bar room and a value that the 0 of such a name makes a problem
// of, with the same names and flags, and says whether a name had none.
TEST(QuickExpression, TakesNamesWithoutAValueWhenAsked) {
  CTextMaker maker(20270104);
  const CLabelTable labels = MakeTable();
  int forwardTaken = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text = maker.Make();
    SCOPED_TRACE(text);
    const CGeneralReading general = ReadGenerally(text);
    CQuickExpression quick;
    if (!ReadExpressionQuickly(text, STAR, labels, quick, QuickNames::QUICK_ANY)) {
      EXPECT_FALSE(general.m_expression.IsRead() &&
                   general.m_value.m_eStatus == ExprStatus::EXPR_OK && general.m_bRoomy);
      continue;
    }
    ASSERT_TRUE(general.m_expression.IsRead());
    EXPECT_EQ(quick.m_bForward, general.m_bForward);
    if (!general.m_bForward) {
      EXPECT_EQ(general.m_value.m_eStatus, ExprStatus::EXPR_OK);
      EXPECT_EQ(quick.m_nValue, general.m_value.m_nValue);
    }
    forwardTaken += general.m_bForward ? 1 : 0;
    ExpectNamesAndFlags(quick, general.m_expression, text, labels);
  }
  EXPECT_GT(forwardTaken, 10000);
  RecordProperty("forward", forwardTaken);
}

struct CQuickCase {
  const char* m_pText;
  bool m_bRead;
  int32_t m_nValue;
};

// The edges where the two ways could part: binding of '<' and '>' over all
// that follows, prefixes before them, the 32-bit edges, problems anywhere.
TEST(QuickExpression, EdgesOfBindingRangeAndForm) {
  const CQuickCase cases[] = {
      {"K+1", true, 17},
      {"-<W+1", true, 0},        // '<' takes W+1, '-' what '<' gives
      {"K*<W+2", true, 16 * 1},  // (W+2) & $FF = 1
      {"(<W+2)*K", true, 16},    // the parenthesis ends what '<' takes
      {">X", true, 0x56},
      {"-7/-2", true, 3},
      {"-7%4", true, -3},
      {"$7FFFFFFF+0", true, INT32_MAX},
      {"$FFFFFFFF", true, -1},
      {"BIG+1", false, 0},  // beyond 32 bits
      {"-LOW", false, 0},
      {"LOW/M", false, 0},
      {"1/Z", false, 0},
      {"1<<32", false, 0},
      {"1<<N", false, 0},
      {"2147483648-1", false, 0},
      {"K+FWD", false, 0},  // a name without a value yet
      {"K+", false, 0},
      {"(K", false, 0},
      {"K)", false, 0},
      {"K<1", false, 0},
      {"<<K", false, 0},
      {"K[1]", false, 0},
      {"((((((((((((((((((K))))))))))))))))))", false, 0},  // beyond its room
      {"", false, 0},
      {"<", false, 0},
      {">", false, 0},
      {"-", false, 0},
      {"(", false, 0},
      {"(<", false, 0},
      {"<(", false, 0},
      {"<K)", false, 0},
      {"(-K+1)*2", true, -30},
      {"(<W+2)", true, 1},
      {"<(K)+W", true, 15},  // '<' takes all that follows it
      {"(>X)+1", true, 0x57},
      {"-K+1", true, -15},
      {"<K|$80", true, 0x90},
      {"~Z*2", true, -2},
      {"-K*-K", true, 256},
      {"K-A1-A1", true, 14},  // left to right
      {"K-A1*S", true, -15},  // the tighter one first
      {"K<<1>>2", true, 8},
      {"(K)", true, 16},
      {"*-2", true, 0x0ABC - 2},
      {"~0", true, -1},
  };
  const CLabelTable labels = MakeTable();
  for (const CQuickCase& c : cases) {
    SCOPED_TRACE(c.m_pText);
    CQuickExpression quick;
    const bool read = ReadExpressionQuickly(c.m_pText, 0x0ABC, labels, quick);
    EXPECT_EQ(read, c.m_bRead);
    if (read) {
      EXPECT_EQ(quick.m_nValue, c.m_nValue);
    }
  }
}

}  // namespace
