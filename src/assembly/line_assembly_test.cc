// A stored line through the first pass's steps and the forward pass's
// re-encoding: its label defined, its code and messages, and the label uses
// it records.
#include "assembly/line_assembly.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "common/messages.h"
#include "driver/listing.h"

namespace {

using namespace epromasm;
using enum LineStatus;
using enum RefKind;

const std::string GREATER_THAN_255(ListingMessageLine(GreaterThan255Message()));
const std::string GREATER_THAN_FFF(ListingMessageLine(GreaterThanFffMessage()));

struct CRef {
  int32_t m_nLine;
  bool m_bBackward;
  RefKind m_eKind;
  int32_t m_nAddress;
  bool operator==(const CRef&) const = default;
};

void PrintTo(const CRef& ref, std::ostream* out) {
  *out << "{line " << ref.m_nLine << (ref.m_bBackward ? ", backward" : ", forward") << ", kind "
       << static_cast<int>(ref.m_eKind) << ", address " << ref.m_nAddress << "}";
}

// A first pass in miniature: each line gets the next index and the current
// address, which then moves on by the line's length. The texts stay where
// they are, as the run's source does, since labels keep views of them.
class CProgram {
 public:
  size_t Add(const std::string& text) {
    const std::string& kept = m_texts.emplace_back(text);
    const size_t index =
        AssembleLine(kept, CTextRange{0, static_cast<uint32_t>(kept.size())}, m_nAddress,
                     static_cast<int32_t>(m_lines.GetSize() + 1), m_lines, m_labels, nullptr);
    m_nAddress += static_cast<int32_t>(m_lines.ElementAt(index).GetLength());
    return index;
  }

  // Encodes every forward use again, as the forward-reference pass does.
  void ResolveForwardRefs() {
    for (size_t i = 0; i < m_labels.GetSize(); ++i) {
      const CLabel& label = m_labels.ElementAt(i);
      for (const CLabelRef& ref : m_labels.GetRefs(label)) {
        if (!ref.m_bBackward) {
          ReencodeForwardUse(ref, label, m_texts[static_cast<size_t>(ref.m_nLine)], m_lines);
        }
      }
    }
  }

  // The forward uses that line `index` makes, encoded again.
  void ReencodeUsesOf(size_t index) {
    for (size_t i = 0; i < m_labels.GetSize(); ++i) {
      const CLabel& label = m_labels.ElementAt(i);
      for (const CLabelRef& ref : m_labels.GetRefs(label)) {
        if (!ref.m_bBackward && ref.m_nLine == static_cast<int32_t>(index)) {
          ReencodeForwardUse(ref, label, m_texts[static_cast<size_t>(ref.m_nLine)], m_lines);
        }
      }
    }
  }

  std::vector<CRef> Refs(std::string_view name) const {
    const CLabel* label = m_labels.FindLabel(name);
    EXPECT_NE(label, nullptr) << name;
    std::vector<CRef> refs;
    if (label != nullptr) {
      for (const CLabelRef& ref : m_labels.GetRefs(*label)) {
        refs.push_back({ref.m_nLine, ref.m_bBackward, ref.m_eKind, ref.m_nAddress});
      }
    }
    return refs;
  }

  std::vector<int> Code(size_t index) const {
    const std::span<const uint8_t> code = m_lines.GetCode(index);
    return std::vector<int>(code.begin(), code.end());
  }
  std::string Error(size_t index) const {
    const CLineMessage* message = m_lines.GetMessage(index);
    return message == nullptr ? std::string() : ListingMessageLine(message->m_message);
  }
  LineStatus Status(size_t index) const { return m_lines.ElementAt(index).GetStatus(); }
  size_t Length(size_t index) const { return m_lines.ElementAt(index).GetLength(); }
  int32_t Address(size_t index) const { return m_lines.ElementAt(index).GetAddress(); }
  int32_t SourceLine(size_t index) const { return m_lines.ElementAt(index).GetSourceLine(); }

  std::deque<std::string> m_texts;
  CSourceLineArray m_lines;
  CLabelTable m_labels;
  int32_t m_nAddress = 0;
};

class CProgramTest : public ::testing::Test, public CProgram {};

TEST_F(CProgramTest, UsesAfterTheDefinitionAreBackward) {
  m_nAddress = 0x005;
  Add("DATA: nop");
  m_nAddress = 0x123;
  Add("FAR: clr");
  EXPECT_EQ(Code(Add("add #DATA")), (std::vector<int>{0x20, 0x05}));  // 2 @0x124
  EXPECT_EQ(Code(Add("ldj FAR")), (std::vector<int>{0x43, 0x21}));    // 3 @0x126
  EXPECT_EQ(Code(Add("inp DATA")), (std::vector<int>{0x15}));         // 4 @0x128
  EXPECT_EQ(Error(Add("sub #FAR")), GREATER_THAN_255);                // 5 @0x129
  // A label is defined before its own line is encoded.
  EXPECT_EQ(Code(Add("SELF: ldj SELF")), (std::vector<int>{0x49, 0x21}));  // 6 @0x129

  EXPECT_EQ(m_labels.GetSize(), 3u);
  EXPECT_EQ(Refs("DATA"),
            (std::vector<CRef>{{2, true, REF_IMMEDIATE, 0x124}, {4, true, REF_DIRECTPAGE, 0x128}}));
  EXPECT_EQ(Refs("FAR"),
            (std::vector<CRef>{{3, true, REF_LDJ, 0x126}, {5, true, REF_IMMEDIATE, 0x129}}));
  EXPECT_EQ(Refs("SELF"), (std::vector<CRef>{{6, true, REF_LDJ, 0x129}}));
  const int32_t addresses[] = {0x005, 0x123, 0x124, 0x126, 0x128, 0x129, 0x129};
  ASSERT_EQ(m_lines.GetSize(), std::size(addresses));
  for (size_t i = 0; i < m_lines.GetSize(); ++i) {
    EXPECT_EQ(Address(i), addresses[i]) << "line " << i;
    EXPECT_EQ(SourceLine(i), static_cast<int32_t>(i + 1)) << "line " << i;
  }
}

TEST_F(CProgramTest, UsesBeforeTheDefinitionAreForwardOnTheOneEntry) {
  m_nAddress = 0x10;
  EXPECT_EQ(Code(Add("jmp LOOP")), (std::vector<int>{0x58}));        // 0 @0x10
  EXPECT_EQ(Code(Add("ldj LOOP")), (std::vector<int>{0x40, 0x00}));  // 1 @0x11
  const size_t definition = Add("LOOP: nop");                        // 2 @0x13
  EXPECT_EQ(Error(definition), "") << "a first definition after uses is no second one";
  EXPECT_EQ(Code(Add("add #LOOP")), (std::vector<int>{0x20, 0x13}));  // 3 @0x14

  const std::vector<CRef> refs = {
      {0, false, REF_DIRECTPAGE, 0x10}, {1, false, REF_LDJ, 0x11}, {3, true, REF_IMMEDIATE, 0x14}};
  EXPECT_EQ(m_labels.GetSize(), 1u);
  EXPECT_EQ(Refs("LOOP"), refs);
  EXPECT_EQ(m_labels.LookupLabel("LOOP"), 0x13);

  ResolveForwardRefs();
  EXPECT_EQ(Code(0), (std::vector<int>{0x6B}));
  EXPECT_EQ(Error(0), ListingMessageLine(DirectPageWideMessage(0x13)));
  EXPECT_EQ(Status(0), LINE_OK);
  EXPECT_EQ(Code(1), (std::vector<int>{0x43, 0x10}));
  EXPECT_EQ(Error(1), "");
  EXPECT_EQ(Address(0), 0x10);
  EXPECT_EQ(Address(1), 0x11);
  // The re-encoding records nothing.
  EXPECT_EQ(m_labels.GetSize(), 1u);
  EXPECT_EQ(Refs("LOOP"), refs);
}

TEST_F(CProgramTest, LabelDefinedTwiceWarnsAndTakesTheLaterAddress) {
  m_nAddress = 0x20;
  Add("TWICE: nop");                                                   // 0 @0x20
  EXPECT_EQ(Code(Add("add #TWICE")), (std::vector<int>{0x20, 0x20}));  // 1 @0x21
  const size_t again = Add("TWICE: clr");                              // 2 @0x23
  EXPECT_EQ(Code(again), (std::vector<int>{0x00}));
  EXPECT_EQ(Status(again), LINE_OK);
  EXPECT_EQ(Error(again), ListingMessageLine(DefinedTwiceMessage("TWICE")));
  EXPECT_EQ(Code(Add("sub #TWICE")), (std::vector<int>{0x30, 0x23}));  // 3 @0x24
  const size_t bare = Add("TWICE:");                                   // 4 @0x26
  EXPECT_EQ(Error(bare), ListingMessageLine(DefinedTwiceMessage("TWICE")));
  EXPECT_EQ(Error(Add("twice: clr")), "");  // another name

  EXPECT_EQ(m_labels.GetSize(), 2u);
  EXPECT_EQ(m_labels.LookupLabel("TWICE"), 0x26);
  EXPECT_EQ(m_labels.LookupLabel("twice"), 0x26);
  EXPECT_EQ(Refs("TWICE"),
            (std::vector<CRef>{{1, true, REF_IMMEDIATE, 0x21}, {3, true, REF_IMMEDIATE, 0x24}}));

  // The empty name of a lone colon is a name like any other.
  EXPECT_EQ(Error(Add("::")), "");  // label ":"
  EXPECT_EQ(Error(Add(":")), "");
  EXPECT_EQ(Error(Add(":")), ListingMessageLine(DefinedTwiceMessage("")));
  EXPECT_EQ(m_labels.LookupLabel(""), 0x27);
  EXPECT_EQ(m_labels.LookupLabel(":"), 0x27);
}

// The label is the first token, so a message about a later token, or the
// encoder's, takes the warning's place; the address is replaced all the same.
TEST(AssembleLineTest, LaterMessagesReplaceTheSecondDefinitionWarning) {
  struct CCase {
    std::string m_strText;
    LineStatus m_eStatus;
    std::string m_strError;
  };
  const CCase cases[] = {
      {"D: foo", LINE_ERROR, ListingMessageLine(UnknownMnemonicMessage("foo"))},
      {"D: E: clr", LINE_ERROR, ListingMessageLine(TrailingColonMessage("Mnemonic", "E:"))},
      {"D: clr x:", LINE_ERROR, ListingMessageLine(TrailingColonMessage("Argument", "x:"))},
      {"D: add #300", LINE_RANGE_ERROR, GREATER_THAN_255},
      {"D: inp $1F", LINE_OK, ListingMessageLine(DirectPageWideMessage(0x1F))},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    CProgram program;
    program.m_nAddress = 0x10;
    program.Add("D: clr");
    const size_t again = program.Add(c.m_strText);
    EXPECT_EQ(program.Address(again), 0x11);
    EXPECT_EQ(program.Status(again), c.m_eStatus);
    EXPECT_EQ(program.Error(again), c.m_strError);
    EXPECT_EQ(program.m_labels.LookupLabel("D"), 0x11);
    EXPECT_EQ(program.m_labels.GetSize(), 1u);
  }
}

TEST(AssembleLineTest, ALineWithATokenizerErrorGetsNoCodeAndMakesNoUse) {
  struct CCase {
    std::string m_strText;
    std::string m_strError;
  };
  const CCase cases[] = {
      // The encoder stops at the error, before the missing argument could count as Implied.
      {"add x:", ListingMessageLine(TrailingColonMessage("Argument", "x:"))},
      {"ldj LOOP:", ListingMessageLine(TrailingColonMessage("Argument", "LOOP:"))},
      // The misplaced mnemonic leaves none; the argument after it is not used.
      {"here: x: LOOP", ListingMessageLine(TrailingColonMessage("Mnemonic", "x:"))},
      // An unknown mnemonic still replaces the tokenizer's message.
      {"foo x:", ListingMessageLine(UnknownMnemonicMessage("foo"))},
      {"foo: bar: LOOP", ListingMessageLine(TrailingColonMessage("Mnemonic", "bar:"))},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    CProgram program;
    program.m_nAddress = 0x100;
    const size_t line = program.Add(c.m_strText);
    EXPECT_EQ(program.Length(line), 0u);
    EXPECT_EQ(program.Status(line), LINE_ERROR);
    EXPECT_EQ(program.Error(line), c.m_strError);
    EXPECT_EQ(program.m_labels.FindLabel("LOOP"), nullptr);
  }
}

TEST(AssembleLineTest, LinesWithoutMnemonicGetNoCodeButTheirPlace) {
  for (const char* text : {"", " \t ", "; a note", "here:", "here: ; a note"}) {
    SCOPED_TRACE(std::string("line \"") + text + "\"");
    CProgram program;
    program.Add("nop");
    program.m_nAddress = 0x42;
    const size_t line = program.Add(text);
    EXPECT_EQ(line, 1u);
    EXPECT_EQ(program.Length(line), 0u);
    EXPECT_EQ(program.Status(line), LINE_OK);
    EXPECT_EQ(program.Error(line), "");
    EXPECT_EQ(program.Address(line), 0x42);
    EXPECT_EQ(program.SourceLine(line), 2);
  }
}

TEST_F(CProgramTest, ReEncodingRecordsNothingAndKeepsThePlace) {
  m_nAddress = 0x40;
  const size_t use = Add("add #X");    // 0 @0x40
  Add("X: nop");                       // 1 @0x42
  const size_t far = Add("ldj NONE");  // 2 @0x43, never defined
  const std::vector<CRef> refsOfX = {{0, false, REF_IMMEDIATE, 0x40}};

  ReencodeUsesOf(use);
  EXPECT_EQ(Code(use), (std::vector<int>{0x20, 0x42}));
  EXPECT_EQ(Address(use), 0x40);
  EXPECT_EQ(Refs("X"), refsOfX);

  ReencodeUsesOf(far);
  EXPECT_EQ(Code(far), (std::vector<int>{0x40, 0x00}));
  EXPECT_EQ(Address(far), 0x43);
  EXPECT_EQ(Error(far), ListingMessageLine(UndefinedLabelMessage("NONE")));
  EXPECT_EQ(Status(far), LINE_ERROR);
  EXPECT_EQ(Refs("NONE"), (std::vector<CRef>{{2, false, REF_LDJ, 0x43}}));
  EXPECT_EQ(m_labels.GetSize(), 2u);
}

TEST_F(CProgramTest, ReEncodingKeepsErrorsAndWarnings) {
  const size_t lda = Add("lda #LATE");  // provisional: one byte, no message
  const size_t sub = Add("sub #LATE");
  const size_t ldj = Add("ldj HIGH");
  const size_t wide = Add("inp $1F");
  EXPECT_EQ(Length(lda), 1u);
  EXPECT_EQ(Error(lda), "");
  EXPECT_EQ(Code(sub), (std::vector<int>{0x30, 0x00}));
  EXPECT_EQ(Code(ldj), (std::vector<int>{0x40, 0x00}));
  m_nAddress = 0x300;
  Add("LATE: nop");
  m_nAddress = 0x2000;
  Add("HIGH: nop");

  ResolveForwardRefs();
  EXPECT_EQ(Code(lda), (std::vector<int>{0x03}));  // the page of 0x300
  EXPECT_EQ(Status(lda), LINE_OK);
  EXPECT_EQ(Length(sub), 0u);
  EXPECT_EQ(Status(sub), LINE_RANGE_ERROR);
  EXPECT_EQ(Error(sub), GREATER_THAN_255);
  EXPECT_EQ(Length(ldj), 0u);
  EXPECT_EQ(Status(ldj), LINE_RANGE_ERROR);
  EXPECT_EQ(Error(ldj), GREATER_THAN_FFF);
  // A refused line keeps the place the first pass gave it.
  EXPECT_EQ(Address(sub), 0x01);
  EXPECT_EQ(Address(ldj), 0x03);

  // A further encoding changes nothing: neither status nor message is ever reset.
  ReencodeUsesOf(sub);
  EXPECT_EQ(Status(sub), LINE_RANGE_ERROR);
  EXPECT_EQ(Error(sub), GREATER_THAN_255);
  EXPECT_EQ(Length(sub), 0u);
  EXPECT_EQ(Code(wide), (std::vector<int>{0x2F}));
  EXPECT_EQ(Status(wide), LINE_OK);
  EXPECT_EQ(Error(wide), ListingMessageLine(DirectPageWideMessage(0x1F)));
}

TEST_F(CProgramTest, UsesRecordTheAddressTheLineWasPlacedAt) {
  m_nAddress = 5;
  Add("X: nop");
  m_nAddress = -2;
  const size_t back = Add("add #X");
  m_nAddress = -2;
  const size_t forward = Add("ldj Y");
  EXPECT_EQ(Address(back), -2);
  EXPECT_EQ(Address(forward), -2);
  EXPECT_EQ(Refs("X"), (std::vector<CRef>{{1, true, REF_IMMEDIATE, -2}}));
  EXPECT_EQ(Refs("Y"), (std::vector<CRef>{{2, false, REF_LDJ, -2}}));
}

// ---- Data lines

std::string OutOfByte(const std::string& value) {
  return "***Argument Error: The .BYTE value " + value + " does not fit in a byte.";
}

// A name defined by .EQU before its uses, in every form that takes a name.
TEST_F(CProgramTest, EquNamesAValueThatEveryOperandFormTakes) {
  m_nAddress = 0x10;
  const size_t port = Add("PORT:\t.EQU 3");                           // 0 @0x10
  EXPECT_EQ(Code(Add("\tout PORT")), (std::vector<int>{0x93}));       // 1 @0x10
  Add("MASK: .EQU $1F");                                              // 2 @0x11
  EXPECT_EQ(Code(Add("add #MASK")), (std::vector<int>{0x20, 0x1F}));  // 3 @0x11
  Add("PAGE: .EQU $300");                                             // 4 @0x13
  EXPECT_EQ(Code(Add("lda #PAGE")), (std::vector<int>{0x03}));        // 5 @0x13
  Add("ENTRY: .EQU $ABC");                                            // 6 @0x14
  EXPECT_EQ(Code(Add("ldj ENTRY")), (std::vector<int>{0x4C, 0xBA}));  // 7 @0x14
  Add("BANK: .EQU 3");                                                // 8 @0x16
  EXPECT_EQ(Code(Add("ldp #BANK")), (std::vector<int>{0x83}));        // 9 @0x16
  Add("SMALL: .EQU 5");                                               // 10 @0x17
  // Like every label in an immediate, the two-byte form: 20 05, not 25.
  EXPECT_EQ(Code(Add("add #SMALL")), (std::vector<int>{0x20, 0x05}));  // 11 @0x17
  Add("NAME: .EQU -1");                                                // 12 @0x19
  EXPECT_EQ(Code(Add(".BYTE NAME")), (std::vector<int>{0xFF}));        // 13 @0x19

  // The .EQU line takes no room and has no message.
  EXPECT_EQ(Length(port), 0u);
  EXPECT_EQ(Error(port), "");
  EXPECT_EQ(Address(port), 0x10);
  EXPECT_EQ(Address(2), 0x11);
  EXPECT_EQ(m_nAddress, 0x1A);
  EXPECT_EQ(m_labels.LookupLabel("PORT"), 3);
  EXPECT_EQ(m_labels.LookupLabel("NAME"), -1);
  EXPECT_EQ(Refs("PORT"), (std::vector<CRef>{{1, true, REF_DIRECTPAGE, 0x10}}));
  EXPECT_EQ(Refs("BANK"), (std::vector<CRef>{{9, true, REF_IMMEDIATE, 0x16}}));
  EXPECT_EQ(Refs("NAME"), (std::vector<CRef>{{13, true, REF_BYTE, 0x19}}));
}

// The same uses before the .EQU lines: forward, and encoded again.
TEST_F(CProgramTest, UsesBeforeAnEquAreEncodedAgain) {
  EXPECT_EQ(Code(Add("out PORT")), (std::vector<int>{0x90}));              // 0 @0
  EXPECT_EQ(Code(Add("add #MASK")), (std::vector<int>{0x20, 0x00}));       // 1 @1
  EXPECT_EQ(Code(Add("lda #PAGE")), (std::vector<int>{0x10}));             // 2 @3
  EXPECT_EQ(Code(Add("ldj ENTRY")), (std::vector<int>{0x40, 0x00}));       // 3 @4
  EXPECT_EQ(Code(Add("ldp #BANK")), (std::vector<int>{0x80}));             // 4 @6
  EXPECT_EQ(Code(Add(".BYTE NAME,1,NAME")), (std::vector<int>{0, 1, 0}));  // 5 @7
  for (const char* definition : {"PORT: .EQU 3", "MASK: .EQU $1F", "PAGE: .EQU $300",
                                 "ENTRY: .EQU $ABC", "BANK: .EQU 3", "NAME: .EQU -1"}) {
    Add(definition);
  }
  ResolveForwardRefs();
  EXPECT_EQ(Code(0), (std::vector<int>{0x93}));
  EXPECT_EQ(Code(1), (std::vector<int>{0x20, 0x1F}));
  EXPECT_EQ(Code(2), (std::vector<int>{0x03}));
  EXPECT_EQ(Code(3), (std::vector<int>{0x4C, 0xBA}));
  EXPECT_EQ(Code(4), (std::vector<int>{0x83}));
  EXPECT_EQ(Code(5), (std::vector<int>{0xFF, 0x01, 0xFF}));
  for (size_t i = 0; i <= 5; ++i) {
    EXPECT_EQ(Status(i), LINE_OK) << "line " << i;
    EXPECT_EQ(Error(i), "") << "line " << i;
  }
  // Each name item its own use, at the line's address.
  EXPECT_EQ(Refs("NAME"), (std::vector<CRef>{{5, false, REF_BYTE, 7}, {5, false, REF_BYTE, 7}}));
  EXPECT_EQ(Refs("BANK"), (std::vector<CRef>{{4, false, REF_IMMEDIATE, 6}}));
}

// An error line's label keeps the line's address, as on any error line; a
// tokenizer error stands and no .EQU is carried out.
TEST(AssembleLineTest, AnEquLineWithAnErrorLeavesItsLabelAtTheLinesAddress) {
  struct CCase {
    std::string m_strText;
    std::string m_strError;
  };
  const CCase cases[] = {
      {"L: .EQU", "***Syntax Error: .EQU needs a value."},
      {"L: .EQU ; none", "***Syntax Error: .EQU needs a value."},
      {"L: .EQU OTHER", "***Syntax Error: Not a number: OTHER"},
      {"L: .EQU #3", "***Syntax Error: Not a number: #3"},
      {"L: .EQU 99999999999", "***Syntax Error: Number does not fit in 32 bits: 99999999999"},
      {"L: .EQU $123456789", "***Syntax Error: Number does not fit in 32 bits: $123456789"},
      {"L: .EQU 3:", ListingMessageLine(TrailingColonMessage("Argument", "3:"))},
      {"L: x: .EQU 3", ListingMessageLine(TrailingColonMessage("Mnemonic", "x:"))},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    CProgram program;
    program.m_nAddress = 0x42;
    const size_t line = program.Add(c.m_strText);
    EXPECT_EQ(program.Status(line), LINE_ERROR);
    EXPECT_EQ(program.Error(line), c.m_strError);
    EXPECT_EQ(program.Length(line), 0u);
    EXPECT_EQ(program.m_labels.LookupLabel("L"), 0x42);
    EXPECT_EQ(program.m_nAddress, 0x42);
  }
  // Without a label there is nothing to define, value or not.
  for (const char* text : {".EQU 3", ".EQU", "  .EQU $10 ; port"}) {
    SCOPED_TRACE(text);
    CProgram program;
    const size_t line = program.Add(text);
    EXPECT_EQ(program.Status(line), LINE_ERROR);
    EXPECT_EQ(program.Error(line), "***Syntax Error: .EQU needs a label.");
    EXPECT_EQ(program.m_labels.GetSize(), 0u);
  }
}

// A use after a definition takes that definition's value, a use before
// every definition the last one's; the second definition warns.
TEST_F(CProgramTest, AnEquNameDefinedTwice) {
  m_nAddress = 0x20;
  const size_t before = Add("ldj A");                              // 0 @0x20
  Add("A: .EQU 1");                                                // 1
  EXPECT_EQ(Code(Add("add #A")), (std::vector<int>{0x20, 0x01}));  // 2 @0x22
  const size_t again = Add("A: .EQU 2");                           // 3
  EXPECT_EQ(Error(again), ListingMessageLine(DefinedTwiceMessage("A")));
  EXPECT_EQ(Status(again), LINE_OK);
  EXPECT_EQ(Code(Add("add #A")), (std::vector<int>{0x20, 0x02}));  // 4 @0x24
  // A label line after them moves the name back to an address, and warns too.
  const size_t label = Add("A: nop");  // 5 @0x26
  EXPECT_EQ(Error(label), ListingMessageLine(DefinedTwiceMessage("A")));
  // An .EQU line with an error still defines, at its address, and its error wins.
  const size_t refused = Add("A: .EQU x");  // 6 @0x27
  EXPECT_EQ(Error(refused), "***Syntax Error: Not a number: x");
  EXPECT_EQ(m_labels.LookupLabel("A"), 0x27);
  const size_t last = Add("A: .EQU 5");  // 7
  EXPECT_EQ(Error(last), ListingMessageLine(DefinedTwiceMessage("A")));
  ResolveForwardRefs();
  EXPECT_EQ(Code(before), (std::vector<int>{0x45, 0x00}));
  EXPECT_EQ(Code(2), (std::vector<int>{0x20, 0x01}));
  EXPECT_EQ(Code(4), (std::vector<int>{0x20, 0x02}));
}

TEST_F(CProgramTest, ByteItemsAreEncodedAgainEachInItsOwnByte) {
  m_nAddress = 0x100;
  const size_t table = Add("t: .BYTE 1,LATE,2,LATE");  // 0 @0x100, 4 bytes
  const size_t ldj = Add("ldj LATE");                  // 1 @0x104: the same name, another fixup
  const size_t big = Add(".BYTE BIG");                 // 2 @0x106
  const size_t none = Add(".BYTE NONE,3");             // 3 @0x107
  const size_t after = Add("nop");                     // 4 @0x109
  const size_t self = Add("here: .BYTE 9,here");       // 5 @0x10A
  Add("LATE: .EQU $7F");
  Add("BIG: .EQU 256");
  EXPECT_EQ(Code(table), (std::vector<int>{1, 0, 2, 0}));
  EXPECT_EQ(m_labels.LookupLabel("t"), 0x100);
  // A label defined by its own line is a backward use, its address the
  // value: here beyond a byte, and the use stands all the same.
  EXPECT_EQ(Length(self), 0u);
  EXPECT_EQ(Error(self), OutOfByte("$10A"));

  ResolveForwardRefs();
  EXPECT_EQ(Code(table), (std::vector<int>{1, 0x7F, 2, 0x7F}));
  EXPECT_EQ(Status(table), LINE_OK);
  EXPECT_EQ(Code(ldj), (std::vector<int>{0x4F, 0x70}));
  // Refused: no code, the place kept, nothing after it moves.
  EXPECT_EQ(Length(big), 0u);
  EXPECT_EQ(Status(big), LINE_ERROR);
  EXPECT_EQ(Error(big), OutOfByte("$100"));
  EXPECT_EQ(Address(big), 0x106);
  // Never defined: the error, beside the code of 0, as for any use.
  EXPECT_EQ(Code(none), (std::vector<int>{0, 3}));
  EXPECT_EQ(Status(none), LINE_ERROR);
  EXPECT_EQ(Error(none), ListingMessageLine(UndefinedLabelMessage("NONE")));
  EXPECT_EQ(Address(after), 0x109);
  EXPECT_EQ(Refs("LATE"), (std::vector<CRef>{{0, false, REF_BYTE, 0x100},
                                             {0, false, REF_BYTE, 0x100},
                                             {1, false, REF_LDJ, 0x104}}));
  EXPECT_EQ(Refs("here"), (std::vector<CRef>{{5, true, REF_BYTE, 0x10A}}));
}

TEST_F(CProgramTest, AByteLineWithAnErrorHasNoCodeAndOnlyTheUsesBeforeIt) {
  m_nAddress = 0x30;
  const size_t failed = Add(".BYTE A,B,300,C");  // the uses of A and B stand, C's not
  EXPECT_EQ(Length(failed), 0u);
  EXPECT_EQ(Error(failed), OutOfByte("$12C"));
  EXPECT_EQ(m_nAddress, 0x30);
  EXPECT_EQ(Refs("A"), (std::vector<CRef>{{0, false, REF_BYTE, 0x30}}));
  EXPECT_EQ(Refs("B"), (std::vector<CRef>{{0, false, REF_BYTE, 0x30}}));
  EXPECT_EQ(m_labels.FindLabel("C"), nullptr);
  // A tokenizer error stands, and no item is read.
  const size_t colon = Add("x: .BYTE D,2:");
  EXPECT_EQ(Error(colon), ListingMessageLine(TrailingColonMessage("Argument", "D,2:")));
  EXPECT_EQ(Length(colon), 0u);
  EXPECT_EQ(m_labels.FindLabel("D"), nullptr);
  EXPECT_EQ(m_labels.LookupLabel("x"), 0x30);
  // The argument ends at a blank, as on every line.
  EXPECT_EQ(Error(Add(".BYTE 1, 2")),
            "***Syntax Error: .BYTE values are separated by commas without blanks: 1,");
  EXPECT_EQ(Error(Add(".BYTE")), "***Syntax Error: .BYTE needs a value.");
  // An error in the forward pass leaves a line that the first pass refused as it was.
  Add("A: .EQU 1");
  Add("B: .EQU 2");
  ResolveForwardRefs();
  EXPECT_EQ(Error(failed), OutOfByte("$12C"));
  EXPECT_EQ(Length(failed), 0u);
  EXPECT_EQ(m_nAddress, 0x30);
}

}  // namespace
