// Expressions through both passes: each case is a program whose last line
// is checked for its bytes, its message and the uses its names recorded.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembly/analysis.h"
#include "assembly/kept_expression.h"

namespace {

using namespace epromasm;

// The prologue every case follows: start=0, TBL=9, PORT=$1234, L=$12FF,
// B=$0113 and a name U no line defines (its uses stand after the case).
const std::string PROLOGUE =
    "start:\tnop\n"
    "\t.ORG 9\n"
    "TBL:\tnop\n"
    "PORT:\t.EQU $1234\n"
    "L:\t.EQU $12FF\n"
    "B:\t.EQU $0113\n"
    "\t.ORG $20\n";

struct CLineCase {
  std::string m_strLine;
  std::vector<int> m_code;
  std::string m_strMessage;              // the line's message without its category; empty for none
  std::vector<std::string> m_uses = {};  // "KIND NAME@COLUMN", forward uses with a '>'
};

std::string Describe(const CAnalysis& analysis, const CLabelRef& ref) {
  return std::string(ref.m_bBackward ? "" : ">") + std::string(RefKindName(ref.m_eKind)) + " " +
         std::string(analysis.m_labels.ElementAt(ref.m_nLabel).GetName()) + "@" +
         std::to_string(ref.m_nColumn);
}

void ExpectLines(const std::vector<CLineCase>& cases, const std::string& epilogue) {
  for (const CLineCase& c : cases) {
    SCOPED_TRACE(c.m_strLine);
    const CAnalysis analysis = Analyse(PROLOGUE + c.m_strLine + "\n" + epilogue);
    const size_t index = 5;  // the stored lines of the prologue: nop, nop and three .EQU
    const auto code = analysis.m_lines.GetCode(index);
    EXPECT_EQ(std::vector<int>(code.begin(), code.end()), c.m_code);
    const CLineMessage* message = analysis.m_lines.GetMessage(index);
    EXPECT_EQ(message != nullptr ? message->m_message.m_strText : "", c.m_strMessage);
    std::vector<std::string> uses;
    for (size_t i = 0; i < analysis.m_labels.GetRefCount(); ++i) {
      const CLabelRef& ref = analysis.m_labels.RefAt(i);
      if (ref.m_nLine == static_cast<int32_t>(index)) {
        uses.push_back(Describe(analysis, ref));
      }
    }
    EXPECT_EQ(uses, c.m_uses);
  }
}

TEST(ExpressionLines, OperandsTakeTheFormAndRangeRulesOfTheirValue) {
  ExpectLines(
      {
          {"\tadd #5+3", {0x28}, ""},
          {"\tadd #start+1", {0x20, 0x01}, "", {"Immediate start@6"}},
          {"\tldj #TBL+2", {0x4B, 0x00}, "", {"LDJ TBL@6"}},
          {"\tout <PORT",
           {0xC4},
           "The DirectPage argument,$34 does not fit in 4 bits; it changes the opcode.",
           {"DirectPage PORT@6"}},
          {"\tadd #*-2", {0x20, 0x1E}, ""},
          {"\tadd #>PORT", {0x20, 0x12}, "", {"Immediate PORT@7"}},
          {"\tadd #(1+2)*3", {0x29}, ""},
          {"\tadd #-7/-2", {0x23}, ""},
          {"\tadd #7%4", {0x23}, ""},
          {"\tadd #$05+0", {0x20, 0x05}, ""},  // a leading zero asks for the long form
          {"\tldj *+2", {0x42, 0x20}, ""},
          {"\tldj (TBL+2)", {0x4B, 0x00}, "", {"LDJ TBL@6"}},
          {"\tldj TBL+2", {0x4B, 0x00}, "", {"LDJ TBL@5"}},
          // ldp: names and '*' do not ask for the long form, a leading zero does.
          {"\tldp #TBL-8", {0x81}, "", {"Immediate TBL@6"}},
          {"\tldp #$01+1",
           {},
           "The instruction doesn't support either arguments greater than 16 or leading zeros."},
          {"\tlda #1/0", {}, "The expression #1/0 divides by zero."},
          {"\tadd #1<<32", {}, "The expression #1<<32 shifts by less than 0 or more than 31."},
          {"\tadd #$7FFFFFFF+1", {}, "The expression #$7FFFFFFF+1 does not fit in 32 bits."},
          {"\tadd #-2147483648+0", {}, "The expression #-2147483648+0 does not fit in 32 bits."},
          {"\tadd #TBL+", {}, "Not a valid expression: #TBL+"},
          {"\tadd #TBL*300", {}, "Immediate Argument greater than 255.", {"Immediate TBL@6"}},
          // A use stands even when the value is refused.
          {"\tadd #TBL/0", {}, "The expression #TBL/0 divides by zero.", {"Immediate TBL@6"}},
          {"\t.BYTE <B,>B", {0x13, 0x01}, "", {"Byte B@8", "Byte B@11"}},
          {"\t.BYTE >L*2,<L+1", {0x25, 0x00}, "", {"Byte L@8", "Byte L@13"}},
          {"\t.BYTE 1,TBL*100", {}, "The .BYTE value $384 does not fit in a byte.", {"Byte TBL@9"}},
          {"\t.BYTE 1,2/0,TBL", {}, "The expression 2/0 divides by zero."},
      },
      "");
}

TEST(ExpressionLines, ForwardNamesAreWorkedOutAgainWithTheirFinalValues) {
  ExpectLines(
      {
          {"\tldj LATER+1", {0x4E, 0x20}, "", {">LDJ LATER@5"}},
          {"\tadd #<LATER+LATER", {0x20, 0x5A}, "", {">Immediate LATER@7", ">Immediate LATER@13"}},
          // The first pass kept two bytes' room; a failing value leaves it erased.
          {"\tldj LATER/0", {}, "The expression LATER/0 divides by zero.", {">LDJ LATER@5"}},
          {"\tadd #LATER*9", {}, "Immediate Argument greater than 255.", {">Immediate LATER@6"}},
          // A name no line defines is 0, and named.
          {"\tldj U+TBL", {0x49, 0x00}, "Undefined label: U", {">LDJ U@5", "LDJ TBL@7"}},
          {"\t.BYTE 1,LATER-1,2", {0x01, 0x2C, 0x02}, "", {">Byte LATER@9"}},
          {"\t.BYTE LATER*9",
           {},
           "The .BYTE value $195 does not fit in a byte.",
           {">Byte LATER@7"}},
      },
      "LATER:\t.EQU $2D\n");
}

TEST(ExpressionLines, EquValuesUseNamesOfEarlierLinesOnly) {
  ExpectLines(
      {
          {"N:\t.EQU PORT/16+1", {}, "", {"Value PORT@8"}},
          {"N:\t.EQU TBL", {}, "", {"Value TBL@8"}},
          {"N:\t.EQU N+1", {}, "N+1 names N, which is not defined before this line."},
          {"N:\t.EQU TBL+LATER+U",
           {},
           "TBL+LATER+U names LATER, which is not defined before this line."},
          {"N:\t.EQU LATER", {}, "Not a number: LATER"},
          {"N:\t.EQU TBL/0", {}, "The expression TBL/0 divides by zero.", {"Value TBL@8"}},
          {"N:\t.EQU (TBL", {}, "Not a valid expression: (TBL"},
      },
      "LATER:\t.EQU 1\n");
  const CAnalysis analysis = Analyse(PROLOGUE + "N:\t.EQU PORT/16+1\nM:\t.EQU *+N\n");
  EXPECT_EQ(analysis.m_labels.LookupLabel("N"), 0x124);
  EXPECT_EQ(analysis.m_labels.LookupLabel("M"), 0x20 + 0x124);
}

TEST(ExpressionLines, OrgAndSizeTakeExpressionsOfEarlierNames) {
  const CAnalysis analysis = Analyse(
      "BASE:\t.EQU $100\n\t.ORG BASE+$10\n\tnop\n\t.ORG *+1\n\tnop\n\t.ORG BASE+LATER\n"
      "\t.SIZE BASE*64\nLATER:\tnop\n");
  ASSERT_EQ(analysis.m_directives.size(), 4u);
  EXPECT_EQ(analysis.m_directives[0].m_nValue, 0x110);
  EXPECT_EQ(analysis.m_directives[1].m_nValue, 0x112);
  EXPECT_EQ(analysis.m_lines.ElementAt(2).GetAddress(), 0x112);
  EXPECT_EQ(analysis.m_directives[2].m_error.m_strText,
            "The .ORG value \"BASE+LATER\" names LATER, which is not defined before this line.  "
            "The address is not changed.");
  EXPECT_EQ(analysis.m_directives[3].m_nValue, 0x4000);
  EXPECT_EQ(analysis.m_nEpromSize, 0x4000);
  // Each name a Value use at the address '*' stands for; the directive's line is -1 - its index.
  std::vector<std::string> uses;
  for (size_t i = 0; i < analysis.m_labels.GetRefCount(); ++i) {
    const CLabelRef& ref = analysis.m_labels.RefAt(i);
    uses.push_back(std::string(RefKindName(ref.m_eKind)) + " " + std::to_string(ref.m_nAddress) +
                   " " + std::to_string(ref.m_nLine));
  }
  EXPECT_EQ(uses, (std::vector<std::string>{"Value 0 -1", "Value 275 -4"}));
}

// A line's code and message text, as the run left them.
std::string Outcome(const CAnalysis& analysis, size_t index) {
  std::string outcome;
  for (const uint8_t byte : analysis.m_lines.GetCode(index)) {
    outcome += std::to_string(byte) + " ";
  }
  const CLineMessage* message = analysis.m_lines.GetMessage(index);
  return outcome + "| " + (message != nullptr ? message->m_message.m_strText : "");
}

// `text` with every mark replaced by its value; no value holds a mark.
std::string Substitute(std::string text,
                       std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  for (const auto& [mark, value] : fields) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

// Many lines whose expressions name labels defined further down: for an
// editor more than two blocks of the kept expressions hold, each worked out
// again from its own kept reading; for the command line read in one pass and
// read again from the line. Either way each comes out as the same line does
// when the names are defined before it. Some values are refused only then.
TEST(ExpressionLines, ManyForwardExpressionsComeOutAsWithTheirNamesDefinedBefore) {
  // %1 and %2: two of the names, %3: the line's number.
  const std::vector<std::string> shapes = {
      "\tldj F%1+%3", "\tadd #<F%1+F%2", "\tadd #F%1*%3", "\tout F%2-F%1", "\tldj (F%1)+F%1",
  };
  const int names = 7;
  std::string definitions;
  for (int n = 0; n < names; ++n) {
    definitions += "F" + std::to_string(n) + ":\t.EQU " + std::to_string(3 * n + 1) + "\n";
  }
  std::string body;
  const int count = 100;
  for (int i = 0; i < count; ++i) {
    body += Substitute(shapes[static_cast<size_t>(i) % shapes.size()],
                       {{"%1", std::to_string(i % names)},
                        {"%2", std::to_string((i + 3) % names)},
                        {"%3", std::to_string(i)}}) +
            "\n";
  }
  const CAnalysis backward = Analyse(definitions + body);
  EXPECT_EQ(backward.m_kept.size(), 0u);
  for (const AnalysisDetail detail :
       {AnalysisDetail::DETAIL_OUTPUTS, AnalysisDetail::DETAIL_EDITOR}) {
    SCOPED_TRACE(detail == AnalysisDetail::DETAIL_EDITOR ? "editor" : "command line");
    const CAnalysis forward = Analyse(body + definitions, detail);
    if (detail == AnalysisDetail::DETAIL_EDITOR) {
      EXPECT_GT(forward.m_kept.size(), 2 * CKeptExpressions::BLOCK_SIZE);
    } else {
      EXPECT_EQ(forward.m_kept.size(), 0u);
    }
    size_t refused = 0;
    for (size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      const std::string outcome = Outcome(forward, i);
      EXPECT_EQ(outcome, Outcome(backward, i + names));
      refused += outcome.ends_with("| ") ? 0u : 1u;
    }
    // Some of the products are beyond a byte, and their lines are refused.
    EXPECT_GT(refused, 0u);
    EXPECT_LT(refused, size_t{count});
    EXPECT_EQ(forward.m_labels.GetRefCount(), backward.m_labels.GetRefCount());
  }
}

// One .BYTE line of many items with names defined further down, of every
// shape an item takes (a prefix, a parenthesis, '*', a name twice, the first
// and the last item of the line, one that divides by zero, one beyond a
// byte): each item is found again from where its name stands, and the line
// comes out as it does with the names defined before it: its code, its
// message and where the message points, and the value an editor shows of
// each item of a line that is not refused.
TEST(ExpressionLines, AByteLineOfManyForwardItemsComesOutAsWithItsNamesDefinedBefore) {
  const std::vector<std::string> shapes = {
      "<F%1", ">F%1*2", "(F%1+1)", "-F%1+F%2", "*-F%1", "F%1+F%1", "F%1", "~F%2&$0F",
  };
  const int names = 5;
  std::string definitions;
  for (int n = 0; n < names; ++n) {
    definitions += "F" + std::to_string(n) + ":\t.EQU " + std::to_string(7 * n + 3) + "\n";
  }
  // %1 and %2: two of the names.
  const auto item = [&](int i) {
    return Substitute(shapes[static_cast<size_t>(i) % shapes.size()],
                      {{"%1", std::to_string(i % names)}, {"%2", std::to_string((i + 2) % names)}});
  };
  const int count = 600;
  for (const std::string& refused : {std::string(), std::string("F1/0"), std::string("F4*100")}) {
    SCOPED_TRACE(refused.empty() ? "every item fits" : refused);
    std::string line = "\t.BYTE\t";
    for (int i = 0; i < count; ++i) {
      line += (i > 0 ? "," : "") + (i == count / 2 && !refused.empty() ? refused : item(i));
    }
    line += "\t; the table\n";
    for (const AnalysisDetail detail :
         {AnalysisDetail::DETAIL_OUTPUTS, AnalysisDetail::DETAIL_EDITOR}) {
      const CAnalysis forward = Analyse(line + definitions, detail);
      const CAnalysis backward = Analyse(definitions + line, detail);
      EXPECT_EQ(Outcome(forward, 0), Outcome(backward, names));
      const CLineMessage* message = forward.m_lines.GetMessage(0);
      const CLineMessage* expected = backward.m_lines.GetMessage(names);
      ASSERT_EQ(message != nullptr, expected != nullptr);
      if (message != nullptr) {
        EXPECT_EQ(message->m_span.m_nStart, expected->m_span.m_nStart);
        EXPECT_EQ(message->m_span.m_nLength, expected->m_span.m_nLength);
      }
      EXPECT_EQ(forward.m_lines.GetCode(0).size(), refused.empty() ? size_t{count} : 0u);
      // (A refused line's items are read only up to the refused one when
      // its names are defined before it: the editors' records part there.)
      if (detail == AnalysisDetail::DETAIL_EDITOR && refused.empty()) {
        const auto& items = forward.m_syntax.m_expressions;
        const auto& expectedItems = backward.m_syntax.m_expressions;
        ASSERT_EQ(items.size(), expectedItems.size());
        for (size_t i = 0; i < items.size(); ++i) {
          SCOPED_TRACE(i);
          EXPECT_EQ(items[i].m_bValued, expectedItems[i].m_bValued);
          EXPECT_EQ(items[i].m_nValue, expectedItems[i].m_nValue);
        }
      }
    }
  }
}

}  // namespace
