// Programs with operand expressions assembled for the command line, where
// most are read in one pass, and for an editor, which reads every one the
// general way: the same code, messages and uses, line for line.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "assembly/analysis.h"
#include "assembly/line_assembly.h"

namespace {

using namespace epromasm;

// Labels defined on the way, so that an operand names some before their
// line and some after it; constants from .EQU, and names no line defines.
std::string MakeProgram(uint32_t seed, int lines) {
  std::mt19937 random(seed);
  const auto pick = [&random](uint32_t count) { return static_cast<uint32_t>(random() % count); };
  std::string text = "K0:\t.EQU $10\nK1:\t.EQU K0*2+1\nBIG:\t.EQU $7FFFFFFF\nNEG:\t.EQU -1\n";
  const auto name = [&]() -> std::string {
    switch (pick(12)) {
      case 0:
      case 1:
        return "K" + std::to_string(pick(2));
      case 2:
        return pick(2) == 0 ? "BIG" : "NEG";
      case 3:
        return "NOWHERE";
      default:
        return "L" + std::to_string(pick(static_cast<uint32_t>(lines / 4 + 1)));
    }
  };
  const auto term = [&]() -> std::string {
    static const char* const NUMBERS[] = {"1", "2",  "15", "$80", "$0F", "$FF",       "$7FFFFFFF",
                                          "0", "*",  "16", "$1",  "3",   "$FFFFFFFF", "2147483647",
                                          "4", "$8", "1",  "2",   "7",   "5"};
    return pick(2) == 0 ? name() : NUMBERS[pick(std::size(NUMBERS))];
  };
  const auto expression = [&]() {
    static const char* const BINARY[] = {"+", "-", "*", "/", "%", "<<", ">>", "&", "^", "|"};
    static const char* const PREFIXES[] = {"", "", "", "-", "~", "<", ">", "("};
    std::string operand = PREFIXES[pick(std::size(PREFIXES))];
    const bool open = operand == "(";
    operand += term();
    const uint32_t more = 1 + pick(3);
    for (uint32_t i = 0; i < more; ++i) {
      operand += BINARY[pick(std::size(BINARY))];
      operand += term();
      if (open && i == 0) {
        operand += ")";
      }
    }
    if (pick(12) == 0) {
      operand += pick(2) == 0 ? "+" : ")";  // broken
    }
    return operand;
  };
  static const char* const MNEMONICS[] = {"add\t#", "sub\t#", "ldj\t#", "ldj\t", "jmp\t",
                                          "out\t",  "inp\t",  "lda\t",  "ldp\t#"};
  int label = 0;
  for (int i = 0; i < lines; ++i) {
    if (pick(4) == 0) {
      text += "L" + std::to_string(label++) + ":";
    }
    text += "\t";
    text += MNEMONICS[pick(std::size(MNEMONICS))];
    text += expression();
    text += "\n";
  }
  return text;
}

// The row and form (in the low byte) that an expression's fixup carries,
// or that the kept reading it names holds: the command line keeps fewer of
// them than an editor, which keeps every one with a forward name.
uint32_t FormOf(const CAnalysis& analysis, uint32_t fixup) {
  if (!IsKeptFixup(fixup)) {
    return PackFixup(FixupRowOf(fixup), IsLongFormFixup(fixup));
  }
  return PackFixup(analysis.m_kept[KeptIndexOf(fixup)]);
}

// A use's fixup, as the forward pass reads it, against an editor's.
void ExpectFixupsAlike(const CAnalysis& outputs, uint32_t fixup, const CAnalysis& editor,
                       uint32_t expected) {
  ASSERT_EQ(IsExpressionFixup(fixup), IsExpressionFixup(expected));
  if (!IsExpressionFixup(expected)) {
    EXPECT_EQ(fixup, expected);
    return;
  }
  EXPECT_EQ(FormOf(outputs, fixup), FormOf(editor, expected));
}

TEST(QuickLines, CommandLineAndEditorAssembleAlike) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const std::string text = MakeProgram(seed, 300);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const CAnalysis outputs = Analyse(text, AnalysisDetail::DETAIL_OUTPUTS);
    const CAnalysis editor = Analyse(text, AnalysisDetail::DETAIL_EDITOR);
    ASSERT_EQ(outputs.m_lines.GetSize(), editor.m_lines.GetSize());
    size_t refused = 0;
    for (size_t i = 0; i < outputs.m_lines.GetSize(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const auto code = outputs.m_lines.GetCode(i);
      const auto expected = editor.m_lines.GetCode(i);
      EXPECT_EQ(std::vector<uint8_t>(code.begin(), code.end()),
                std::vector<uint8_t>(expected.begin(), expected.end()));
      EXPECT_EQ(outputs.m_lines.ElementAt(i).GetStatus(), editor.m_lines.ElementAt(i).GetStatus());
      refused += outputs.m_lines.ElementAt(i).GetStatus() == LineStatus::LINE_ERROR ? 1u : 0u;
      const CLineMessage* message = outputs.m_lines.GetMessage(i);
      const CLineMessage* expectedMessage = editor.m_lines.GetMessage(i);
      ASSERT_EQ(message != nullptr, expectedMessage != nullptr);
      if (message != nullptr) {
        EXPECT_EQ(message->m_message, expectedMessage->m_message);
        EXPECT_EQ(message->m_span.m_nStart, expectedMessage->m_span.m_nStart);
        EXPECT_EQ(message->m_span.m_nLength, expectedMessage->m_span.m_nLength);
      }
    }
    // Some lines refused, most not: both ways are taken.
    EXPECT_GT(refused, 10u);
    EXPECT_LT(refused, outputs.m_lines.GetSize() * 3 / 4);
    ASSERT_EQ(outputs.m_labels.GetRefCount(), editor.m_labels.GetRefCount());
    for (size_t i = 0; i < outputs.m_labels.GetRefCount(); ++i) {
      const CLabelRef& ref = outputs.m_labels.RefAt(i);
      const CLabelRef& expected = editor.m_labels.RefAt(i);
      SCOPED_TRACE("use " + std::to_string(i));
      EXPECT_EQ(ref.m_nLine, expected.m_nLine);
      EXPECT_EQ(ref.m_nAddress, expected.m_nAddress);
      ExpectFixupsAlike(outputs, ref.m_nFixup, editor, expected.m_nFixup);
      EXPECT_EQ(ref.m_nColumn, expected.m_nColumn);
      EXPECT_EQ(ref.m_nLabel, expected.m_nLabel);
      EXPECT_EQ(ref.m_eKind, expected.m_eKind);
      EXPECT_EQ(ref.m_bBackward, expected.m_bBackward);
    }
    ASSERT_EQ(outputs.m_diagnostics.size(), editor.m_diagnostics.size());
    for (size_t i = 0; i < outputs.m_diagnostics.size(); ++i) {
      EXPECT_EQ(outputs.m_diagnostics[i].m_strText, editor.m_diagnostics[i].m_strText);
      EXPECT_EQ(outputs.m_diagnostics[i].m_nColumnStart, editor.m_diagnostics[i].m_nColumnStart);
      EXPECT_EQ(outputs.m_diagnostics[i].m_nSourceLine, editor.m_diagnostics[i].m_nSourceLine);
    }
  }
}

}  // namespace
