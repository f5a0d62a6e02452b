// Operand classification, mnemonic errors, and the label uses that encoding
// records, seen through whole lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "source/source_line.h"
#include "symbols/label_table.h"

namespace {

std::string WrongType(const std::string& mnemonic, const std::string& found,
                      const std::string& expected) {
  return "***Syntax Error: Mnemonic: " + mnemonic + ", has wrong addressing type: " + found +
         ". It should be of type: " + expected + ".";
}
std::string UnknownMnemonic(const std::string& mnemonic) {
  return "***Syntax Error: Unknown Mnemonic: " + mnemonic;
}
std::string TrailingColon(const std::string& place, const std::string& token) {
  return "CSourceLine::CSourceLine: **SyntaxError: Expected " + place + ": " + token +
         " contains a trailing colon.";
}
std::string DefinedTwice(const std::string& name) {
  return "CSourceLine::CSourceLine: **Warning: Label " + name +
         " is defined more than once; this definition replaces its address.";
}
const std::string GREATER_THAN_255 = "***Syntax Error: Immediate Argument greater than 255.";
const std::string GREATER_THAN_FFF =
    "***Syntax Error: Immediate Argument too large. It is greater than 0xfff (4096).";
const std::string LDA_TOO_SMALL_0 =
    "***Argument Error: The Immediate extended argument,$0 is too small!";
const std::string LDP_REFUSED =
    "***Argument Error: The instruction doesn't support either arguments greater than 16 or "
    "leading zeros.";

constexpr int NO_USE = -1;

// Reference fields in the order {line, backward, kind, address}.
using CRef = std::array<int32_t, 4>;

std::vector<int> CodeOf(const CSourceLine& line) {
  const int32_t length = std::clamp(line.GetLength(), 0, CSourceLine::CODE_CAPACITY);
  return std::vector<int>(line.GetCode(), line.GetCode() + length);
}

std::vector<CRef> RefsOf(const CLabel& label) {
  std::vector<CRef> refs;
  for (int32_t i = 0; i <= label.GetRefUpperBound(); ++i) {
    refs.push_back(
        {label.GetRefLine(i), label.IsBackwardRef(i), label.GetRefKind(i), label.GetRefAddress(i)});
  }
  return refs;
}

struct CLineCase {
  std::string m_strText;
  std::vector<int> m_code;
  int32_t m_nStatus = LINE_OK;
  std::string m_strError = "";
  int32_t m_nRefKind = NO_USE;  // the kind of the one forward use the line records
};

// Each line alone in a fresh program, as line 0 at 0x100.
void ExpectLines(const std::vector<CLineCase>& cases) {
  for (const CLineCase& expected : cases) {
    SCOPED_TRACE("line \"" + expected.m_strText + "\"");
    CLabelTable labels;
    const CSourceLine line(expected.m_strText, labels, 0, 0x100, -1);
    EXPECT_EQ(CodeOf(line), expected.m_code);
    EXPECT_EQ(line.GetLength(), static_cast<int32_t>(expected.m_code.size()));
    EXPECT_EQ(line.GetStatus(), expected.m_nStatus);
    EXPECT_EQ(line.GetError(), expected.m_strError);
    if (expected.m_nRefKind == NO_USE) {
      EXPECT_EQ(labels.GetUpperBound(), -1);
    } else {
      ASSERT_EQ(labels.GetUpperBound(), 0);
      EXPECT_EQ(labels.GetLabelAddress(0), 0);
      EXPECT_EQ(RefsOf(labels.ElementAt(0)),
                (std::vector<CRef>{{0, 0, expected.m_nRefKind, 0x100}}));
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
      {"sta [I]", {0xD0}},
      // A letter first: Immediate after ldj, DirectPage after anything else.
      {"ldj x", {0x40, 0x00}, LINE_OK, "", REF_LDJ},
      {"ldj Z9", {0x40, 0x00}, LINE_OK, "", REF_LDJ},
      {"lda x", {0xA0}, LINE_OK, "", REF_DIRECTPAGE},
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
      {"cmp +3", {0xB3}},
      {"inp $x", {0x10}},
      // Brackets or a leading "$" make a text with letters no label.
      {"inp [x]", {0x10}},
      {"inp 1F", {0x10}, LINE_OK, "", REF_DIRECTPAGE},
      {"add #$1F", {0x20, 0x1F}},
      {"add #x]", {0x20}},
      {"add #", {0x20}},
      {"add #$", {0x20}},
      // An unknown name is a forward use, worth 0 in the long form.
      {"add #LOOP", {0x20, 0x00}, LINE_OK, "", REF_IMMEDIATE},
      {"sub #LOOP", {0x30, 0x00}, LINE_OK, "", REF_IMMEDIATE},
      {"ldj #LOOP", {0x40, 0x00}, LINE_OK, "", REF_LDJ},
      {"lda #LOOP", {}, LINE_ERROR, LDA_TOO_SMALL_0, REF_IMMEDIATE},
      {"ldp #LOOP", {}, LINE_ERROR, LDP_REFUSED, REF_IMMEDIATE},
  });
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
}

TEST(Assemble, LinesWithATokenizerError) {
  ExpectLines({
      // The encoder stops at the error, before the missing argument could count as Implied.
      {"add x:", {}, LINE_ERROR, TrailingColon("Argument", "x:")},
      {"ldj LOOP:", {}, LINE_ERROR, TrailingColon("Argument", "LOOP:")},
      // An unknown mnemonic still replaces the tokenizer's message.
      {"foo x:", {}, LINE_ERROR, UnknownMnemonic("foo")},
  });

  // The misplaced mnemonic leaves none; the argument after it is not used.
  CLabelTable labels;
  const CSourceLine line("here: x: y", labels, 0, 0x100, -1);
  EXPECT_EQ(line.GetLength(), 0);
  EXPECT_EQ(line.GetStatus(), LINE_ERROR);
  EXPECT_EQ(line.GetError(), TrailingColon("Mnemonic", "x:"));
  ASSERT_EQ(labels.GetUpperBound(), 0);
  EXPECT_EQ(labels.GetLabelName(0), "here");
  EXPECT_EQ(labels.ElementAt(0).GetRefUpperBound(), -1);
}

TEST(Assemble, LinesWithoutMnemonicGetNoCodeButTheAddress) {
  for (const char* text : {"", " \t ", "; a note", "here:", "here: ; a note"}) {
    SCOPED_TRACE(std::string("line \"") + text + "\"");
    CLabelTable labels;
    CSourceLine line(text, labels, 4, 0x42, -1);
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_EQ(line.GetStatus(), LINE_OK);
    EXPECT_EQ(line.GetError(), "");
    EXPECT_EQ(line.GetAddress(), 0x42);

    EXPECT_EQ(line.Assemble(labels, -1, 0x55), 0);
    EXPECT_EQ(line.GetAddress(), 0x55);
    EXPECT_EQ(line.GetStatus(), LINE_OK);
  }
}

// A first pass in miniature: each line gets the next index and the current
// address, which then moves on by the line's length.
class CProgramTest : public ::testing::Test {
 protected:
  CSourceLine& Add(const std::string& text) {
    m_lines.emplace_back(text, m_labels, static_cast<int32_t>(m_lines.size()), m_nAddress, -1);
    m_nAddress += m_lines.back().GetLength();
    return m_lines.back();
  }

  // Encodes every forward use again, as the forward-reference pass does.
  void ResolveForwardRefs() {
    for (int32_t i = 0; i <= m_labels.GetUpperBound(); ++i) {
      const CLabel label = m_labels.ElementAt(i);
      for (int32_t r = 0; r <= label.GetRefUpperBound(); ++r) {
        if (!label.IsBackwardRef(r)) {
          m_lines[label.GetRefLine(r)].Assemble(m_labels, -1, -2);
        }
      }
    }
  }

  int32_t CountEntries(std::string_view name) const {
    int32_t count = 0;
    for (int32_t i = 0; i <= m_labels.GetUpperBound(); ++i) {
      count += m_labels.GetLabelName(i) == name ? 1 : 0;
    }
    return count;
  }

  // The references of the one entry of that name; a failure when there is not exactly one.
  std::vector<CRef> Refs(std::string_view name) const {
    EXPECT_EQ(CountEntries(name), 1) << "entries named " << name;
    for (int32_t i = 0; i <= m_labels.GetUpperBound(); ++i) {
      if (m_labels.GetLabelName(i) == name) {
        return RefsOf(m_labels.ElementAt(i));
      }
    }
    return {};
  }

  int32_t AddressOf(std::string_view name) const {
    int32_t address = -12345;
    EXPECT_EQ(m_labels.LookupLabel(name, address), 0) << name;
    return address;
  }

  CLabelTable m_labels;
  std::deque<CSourceLine> m_lines;
  int32_t m_nAddress = 0;
};

TEST_F(CProgramTest, UsesAfterTheDefinitionAreBackward) {
  m_nAddress = 0x005;
  Add("DATA: nop");
  m_nAddress = 0x123;
  Add("FAR: clr");
  EXPECT_EQ(CodeOf(Add("add #DATA")), (std::vector<int>{0x20, 0x05}));  // 2 @0x124
  EXPECT_EQ(CodeOf(Add("ldj FAR")), (std::vector<int>{0x43, 0x21}));    // 3 @0x126
  EXPECT_EQ(CodeOf(Add("ldj #FAR")), (std::vector<int>{0x43, 0x21}));   // 4 @0x128
  EXPECT_EQ(CodeOf(Add("inp DATA")), (std::vector<int>{0x15}));         // 5 @0x12A
  EXPECT_EQ(CodeOf(Add("lda DATA")), (std::vector<int>{0xA5}));         // 6 @0x12B
  // Uses stay recorded when the value is then refused.
  EXPECT_EQ(Add("sub #FAR").GetError(), GREATER_THAN_255);  // 7 @0x12C
  EXPECT_EQ(Add("lda #DATA").GetError(),                    // 8 @0x12C
            "***Argument Error: The Immediate extended argument,$5 is too small!");
  EXPECT_EQ(Add("ldp #DATA").GetError(), LDP_REFUSED);  // 9 @0x12C
  // A label is defined before its own line is encoded.
  EXPECT_EQ(CodeOf(Add("SELF: ldj SELF")), (std::vector<int>{0x4C, 0x21}));  // 10 @0x12C

  EXPECT_EQ(m_labels.GetUpperBound(), 2);
  EXPECT_EQ(Refs("DATA"), (std::vector<CRef>{{2, 1, REF_IMMEDIATE, 0x124},
                                             {5, 1, REF_DIRECTPAGE, 0x12A},
                                             {6, 1, REF_DIRECTPAGE, 0x12B},
                                             {8, 1, REF_IMMEDIATE, 0x12C},
                                             {9, 1, REF_IMMEDIATE, 0x12C}}));
  EXPECT_EQ(Refs("FAR"),
            (std::vector<CRef>{
                {3, 1, REF_LDJ, 0x126}, {4, 1, REF_LDJ, 0x128}, {7, 1, REF_IMMEDIATE, 0x12C}}));
  EXPECT_EQ(Refs("SELF"), (std::vector<CRef>{{10, 1, REF_LDJ, 0x12C}}));
  const int32_t addresses[] = {0x005, 0x123, 0x124, 0x126, 0x128, 0x12A,
                               0x12B, 0x12C, 0x12C, 0x12C, 0x12C};
  ASSERT_EQ(m_lines.size(), std::size(addresses));
  for (size_t i = 0; i < m_lines.size(); ++i) {
    EXPECT_EQ(m_lines[i].GetAddress(), addresses[i]) << "line " << i;
  }
}

TEST_F(CProgramTest, UsesBeforeTheDefinitionAreForwardOnTheOneEntry) {
  m_nAddress = 0x10;
  EXPECT_EQ(CodeOf(Add("jmp LOOP")), (std::vector<int>{0x58}));        // 0 @0x10
  EXPECT_EQ(CodeOf(Add("ldj LOOP")), (std::vector<int>{0x40, 0x00}));  // 1 @0x11
  const CSourceLine& definition = Add("LOOP: nop");                    // 2 @0x13
  EXPECT_EQ(definition.GetError(), "") << "a first definition after uses is no second one";
  EXPECT_EQ(CodeOf(Add("add #LOOP")), (std::vector<int>{0x20, 0x13}));  // 3 @0x14

  const std::vector<CRef> refs = {
      {0, 0, REF_DIRECTPAGE, 0x10}, {1, 0, REF_LDJ, 0x11}, {3, 1, REF_IMMEDIATE, 0x14}};
  EXPECT_EQ(m_labels.GetUpperBound(), 0);
  EXPECT_EQ(Refs("LOOP"), refs);
  EXPECT_EQ(AddressOf("LOOP"), 0x13);
  for (size_t i = 0; i < m_lines.size(); ++i) {
    EXPECT_EQ(m_lines[i].GetStatus(), LINE_OK) << "line " << i;
  }

  ResolveForwardRefs();
  EXPECT_EQ(CodeOf(m_lines[0]), (std::vector<int>{0x6B}));
  EXPECT_EQ(m_lines[0].GetError(),
            "***Warning: The DirectPage argument,$13 does not fit in 4 bits; it changes the "
            "opcode.");
  EXPECT_EQ(m_lines[0].GetStatus(), LINE_OK);
  EXPECT_EQ(CodeOf(m_lines[1]), (std::vector<int>{0x43, 0x10}));
  EXPECT_EQ(m_lines[1].GetError(), "");
  EXPECT_EQ(m_lines[0].GetAddress(), 0x10);
  EXPECT_EQ(m_lines[1].GetAddress(), 0x11);
  // The re-encoding records nothing.
  EXPECT_EQ(m_labels.GetUpperBound(), 0);
  EXPECT_EQ(Refs("LOOP"), refs);
}

TEST_F(CProgramTest, LabelDefinedTwiceTakesTheLaterAddress) {
  m_nAddress = 0x20;
  Add("TWICE: nop");                                                     // 0 @0x20
  EXPECT_EQ(CodeOf(Add("add #TWICE")), (std::vector<int>{0x20, 0x20}));  // 1 @0x21
  const CSourceLine& again = Add("TWICE: clr");                          // 2 @0x23
  EXPECT_EQ(CodeOf(again), (std::vector<int>{0x00}));
  EXPECT_EQ(again.GetStatus(), LINE_OK);
  EXPECT_EQ(again.GetError(), DefinedTwice("TWICE"));
  EXPECT_EQ(CodeOf(Add("sub #TWICE")), (std::vector<int>{0x30, 0x23}));  // 3 @0x24
  // A later message on the line replaces the warning.
  const CSourceLine& third = Add("TWICE: add #300");  // 4 @0x26
  EXPECT_EQ(third.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(third.GetError(), GREATER_THAN_255);

  EXPECT_EQ(m_labels.GetUpperBound(), 0);
  EXPECT_EQ(AddressOf("TWICE"), 0x26);
  EXPECT_EQ(Refs("TWICE"),
            (std::vector<CRef>{{1, 1, REF_IMMEDIATE, 0x21}, {3, 1, REF_IMMEDIATE, 0x24}}));
}

TEST_F(CProgramTest, ReEncodingRecordsNothingAndKeepsTheAddress) {
  m_nAddress = 0x40;
  Add("X: nop");
  CSourceLine& use = Add("add #X");    // 1 @0x41
  CSourceLine& far = Add("ldj NONE");  // 2 @0x43, never defined
  const std::vector<CRef> refsOfX = {{1, 1, REF_IMMEDIATE, 0x41}};

  EXPECT_EQ(use.Assemble(m_labels, -1, -2), 2);
  EXPECT_EQ(CodeOf(use), (std::vector<int>{0x20, 0x40}));
  EXPECT_EQ(use.GetAddress(), 0x41);
  EXPECT_EQ(Refs("X"), refsOfX);

  EXPECT_EQ(far.Assemble(m_labels, -1, -2), 2);
  EXPECT_EQ(CodeOf(far), (std::vector<int>{0x40, 0x00}));
  EXPECT_EQ(far.GetAddress(), 0x43);
  EXPECT_EQ(Refs("NONE"), (std::vector<CRef>{{2, 0, REF_LDJ, 0x43}}));
  EXPECT_EQ(m_labels.GetUpperBound(), 1);
  // Not even a name that the table lacks is entered.
  CLabelTable empty;
  CSourceLine& port = Add("inp PORT");
  EXPECT_EQ(far.Assemble(empty, -1, -2), 2);
  EXPECT_EQ(port.Assemble(empty, -1, -2), 1);
  EXPECT_EQ(CodeOf(port), (std::vector<int>{0x10}));
  EXPECT_EQ(empty.GetUpperBound(), -1);

  // The two arguments act apart: a new address without a use, then a use at the kept address.
  EXPECT_EQ(use.Assemble(m_labels, -1, 0x300), 2);
  EXPECT_EQ(use.GetAddress(), 0x300);
  EXPECT_EQ(Refs("X"), refsOfX);
  EXPECT_EQ(use.Assemble(m_labels, 7, -2), 2);
  EXPECT_EQ(use.GetAddress(), 0x300);
  EXPECT_EQ(Refs("X"),
            (std::vector<CRef>{{1, 1, REF_IMMEDIATE, 0x41}, {7, 1, REF_IMMEDIATE, 0x300}}));
}

TEST_F(CProgramTest, ReEncodingKeepsErrorsAndWarnings) {
  CSourceLine& lda = Add("lda #LATE");  // refused at once: 0 in the long form is too small
  CSourceLine& sub = Add("sub #LATE");
  CSourceLine& ldj = Add("ldj HIGH");
  CSourceLine& wide = Add("inp $1F");
  EXPECT_EQ(lda.GetError(), LDA_TOO_SMALL_0);
  EXPECT_EQ(CodeOf(sub), (std::vector<int>{0x30, 0x00}));
  EXPECT_EQ(CodeOf(ldj), (std::vector<int>{0x40, 0x00}));
  m_nAddress = 0x300;
  Add("LATE: nop");
  m_nAddress = 0x2000;
  Add("HIGH: nop");

  ResolveForwardRefs();
  EXPECT_EQ(lda.GetLength(), 0);
  EXPECT_EQ(lda.GetStatus(), LINE_ERROR);
  EXPECT_EQ(lda.GetError(), LDA_TOO_SMALL_0);
  EXPECT_EQ(sub.GetLength(), 0);
  EXPECT_EQ(sub.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(sub.GetError(), GREATER_THAN_255);
  EXPECT_EQ(ldj.GetLength(), 0);
  EXPECT_EQ(ldj.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(ldj.GetError(), GREATER_THAN_FFF);

  // A further encoding changes nothing: neither status nor message is ever reset.
  EXPECT_EQ(sub.Assemble(m_labels, -1, -2), 0);
  EXPECT_EQ(sub.GetStatus(), LINE_RANGE_ERROR);
  EXPECT_EQ(sub.GetError(), GREATER_THAN_255);
  EXPECT_EQ(wide.Assemble(m_labels, -1, -2), 1);
  EXPECT_EQ(CodeOf(wide), (std::vector<int>{0x2F}));
  EXPECT_EQ(wide.GetStatus(), LINE_OK);
  EXPECT_EQ(wide.GetError(),
            "***Warning: The DirectPage argument,$1F does not fit in 4 bits; it changes the "
            "opcode.");
}

TEST_F(CProgramTest, FirstPassAddressMinusTwoIsStillRecorded) {
  m_nAddress = 5;
  Add("X: nop");
  m_nAddress = -2;
  const CSourceLine& back = Add("add #X");
  m_nAddress = -2;
  const CSourceLine& forward = Add("ldj Y");
  EXPECT_EQ(back.GetAddress(), -2);
  EXPECT_EQ(forward.GetAddress(), -2);
  EXPECT_EQ(Refs("X"), (std::vector<CRef>{{1, 1, REF_IMMEDIATE, -2}}));
  EXPECT_EQ(Refs("Y"), (std::vector<CRef>{{2, 0, REF_LDJ, -2}}));
}

TEST_F(CProgramTest, TheLabelTableIsAskedBeforeANumberIsRead) {
  m_nAddress = 3;
  Add("7: nop");
  EXPECT_EQ(CodeOf(Add("inp 7")), (std::vector<int>{0x13}));         // 1 @4
  EXPECT_EQ(CodeOf(Add("add #7")), (std::vector<int>{0x20, 0x03}));  // 2 @5
  EXPECT_EQ(CodeOf(Add("inp 8")), (std::vector<int>{0x18}));         // 3 @7, no label 8
  EXPECT_EQ(Refs("7"), (std::vector<CRef>{{1, 1, REF_DIRECTPAGE, 4}, {2, 1, REF_IMMEDIATE, 5}}));
  EXPECT_EQ(m_labels.GetUpperBound(), 0);
}

}  // namespace
