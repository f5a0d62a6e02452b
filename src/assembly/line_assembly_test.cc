// A stored line through the first pass's steps and the forward pass's
// re-encoding: its label defined, its code and messages, and the label uses
// it records. The programs are assembled whole and read through the
// analysis's records; the few steps that the result cannot show are called
// directly.
#include "assembly/line_assembly.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "analysed_program.h"
#include "assembly/analysis.h"
#include "common/messages.h"
#include "message_line.h"

namespace {

using namespace epromasm;
using enum LineStatus;
using enum RefKind;
using test::CAnalysedProgram;
using test::CDefinition;
using test::CNote;
using test::CRef;
using test::SourceOf;

const std::string GREATER_THAN_255(ListingMessageLine(GreaterThan255Message()));
const std::string GREATER_THAN_FFF(ListingMessageLine(GreaterThanFffMessage()));

// Encodes the forward uses of stored line `index` again, on the analysed
// records themselves.
void ReencodeUsesOf(CAnalysis& analysis, size_t index) {
  const CLabelTable& labels = analysis.m_labels;
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    for (const CLabelRef& ref : labels.GetRefs(label)) {
      if (!ref.m_bBackward && ref.m_nLine == static_cast<int32_t>(index)) {
        ReencodeForwardUse(ref, label, analysis.GetLineText(index), analysis.m_lines);
      }
    }
  }
}

TEST(ProgramTest, UsesAfterTheDefinitionAreBackward) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $005",
      "DATA: nop",  // 0
      ".ORG $123",
      "FAR: clr",   // 1
      "add #DATA",  // 2 @0x124
      "ldj FAR",    // 3 @0x126
      "inp DATA",   // 4 @0x128
      "sub #FAR",   // 5 @0x129
      // A label is defined before its own line is encoded.
      "SELF: ldj SELF",  // 6 @0x129
  }));
  EXPECT_EQ(program.Code(2), (std::vector<int>{0x20, 0x05}));
  EXPECT_EQ(program.Code(3), (std::vector<int>{0x43, 0x21}));
  EXPECT_EQ(program.Code(4), (std::vector<int>{0x15}));
  EXPECT_EQ(program.Error(5), GREATER_THAN_255);
  EXPECT_EQ(program.Code(6), (std::vector<int>{0x49, 0x21}));

  EXPECT_EQ(program.Labels().GetSize(), 3u);
  EXPECT_EQ(program.Refs("DATA"),
            (std::vector<CRef>{{2, true, REF_IMMEDIATE, 0x124}, {4, true, REF_DIRECTPAGE, 0x128}}));
  EXPECT_EQ(program.Refs("FAR"),
            (std::vector<CRef>{{3, true, REF_LDJ, 0x126}, {5, true, REF_IMMEDIATE, 0x129}}));
  EXPECT_EQ(program.Refs("SELF"), (std::vector<CRef>{{6, true, REF_LDJ, 0x129}}));
  EXPECT_EQ(program.Notes(), std::vector<CNote>{}) << "no use is encoded again";
  const int32_t addresses[] = {0x005, 0x123, 0x124, 0x126, 0x128, 0x129, 0x129};
  // Physical lines: the .ORG lines are counted, though not stored.
  const int32_t sourceLines[] = {2, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(program.LineCount(), std::size(addresses));
  for (size_t i = 0; i < program.LineCount(); ++i) {
    EXPECT_EQ(program.Address(i), addresses[i]) << "line " << i;
    EXPECT_EQ(program.SourceLine(i), sourceLines[i]) << "line " << i;
  }
}

TEST(ProgramTest, UsesBeforeTheDefinitionAreForwardOnTheOneEntry) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $10",
      "jmp LOOP",   // 0 @0x10
      "ldj LOOP",   // 1 @0x11
      "LOOP: nop",  // 2 @0x13
      "add #LOOP",  // 3 @0x14
  }));
  EXPECT_EQ(program.Error(2), "") << "a first definition after uses is no second one";
  EXPECT_EQ(program.Code(3), (std::vector<int>{0x20, 0x13}));

  EXPECT_EQ(program.Labels().GetSize(), 1u);
  // Exactly the uses the first pass recorded: the re-encoding records nothing.
  EXPECT_EQ(program.Refs("LOOP"), (std::vector<CRef>{{0, false, REF_DIRECTPAGE, 0x10},
                                                     {1, false, REF_LDJ, 0x11},
                                                     {3, true, REF_IMMEDIATE, 0x14}}));
  EXPECT_EQ(program.LookupLabel("LOOP"), 0x13);

  EXPECT_EQ(program.Notes(), (std::vector<CNote>{{0, 0x10}, {1, 0x11}}));
  EXPECT_EQ(program.Code(0), (std::vector<int>{0x6B}));
  EXPECT_EQ(program.Error(0), ListingMessageLine(DirectPageWideMessage(0x13)));
  EXPECT_EQ(program.Status(0), LINE_OK);
  EXPECT_EQ(program.Code(1), (std::vector<int>{0x43, 0x10}));
  EXPECT_EQ(program.Error(1), "");
  EXPECT_EQ(program.Address(0), 0x10);
  EXPECT_EQ(program.Address(1), 0x11);
}

TEST(ProgramTest, LabelDefinedTwiceWarnsAndTakesTheLaterAddress) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $20",
      "TWICE: nop",  // 0 @0x20
      "add #TWICE",  // 1 @0x21
      "TWICE: clr",  // 2 @0x23
      "sub #TWICE",  // 3 @0x24
      "TWICE:",      // 4 @0x26
      "twice: clr",  // 5 @0x26, another name
      // The empty name of a lone colon is a name like any other.
      "::",  // 6 @0x27: label ":"
      ":",   // 7
      ":",   // 8
  }));
  EXPECT_EQ(program.Code(1), (std::vector<int>{0x20, 0x20}));
  EXPECT_EQ(program.Code(2), (std::vector<int>{0x00}));
  EXPECT_EQ(program.Status(2), LINE_OK);
  EXPECT_EQ(program.Error(2), ListingMessageLine(DefinedTwiceMessage("TWICE")));
  EXPECT_EQ(program.Code(3), (std::vector<int>{0x30, 0x23}));
  EXPECT_EQ(program.Error(4), ListingMessageLine(DefinedTwiceMessage("TWICE")));
  EXPECT_EQ(program.Error(5), "");

  // One entry a name, however often it is defined.
  EXPECT_EQ(program.LabelNames(), (std::vector<std::string>{"TWICE", "twice", ":", ""}));
  EXPECT_EQ(program.LookupLabel("TWICE"), 0x26);
  EXPECT_EQ(program.Definitions("TWICE"),
            (std::vector<CDefinition>{{0, 0x20}, {2, 0x23}, {4, 0x26}}));
  EXPECT_EQ(program.LookupLabel("twice"), 0x26);
  EXPECT_EQ(program.Refs("TWICE"),
            (std::vector<CRef>{{1, true, REF_IMMEDIATE, 0x21}, {3, true, REF_IMMEDIATE, 0x24}}));

  EXPECT_EQ(program.Error(6), "");
  EXPECT_EQ(program.Error(7), "");
  EXPECT_EQ(program.Error(8), ListingMessageLine(DefinedTwiceMessage("")));
  EXPECT_EQ(program.LookupLabel(""), 0x27);
  EXPECT_EQ(program.LookupLabel(":"), 0x27);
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
    const CAnalysedProgram program(SourceOf({".ORG $10", "D: clr", c.m_strText}));
    EXPECT_EQ(program.Address(1), 0x11);
    EXPECT_EQ(program.Status(1), c.m_eStatus);
    EXPECT_EQ(program.Error(1), c.m_strError);
    EXPECT_EQ(program.LookupLabel("D"), 0x11);
    EXPECT_EQ(program.Labels().GetSize(), 1u);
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
    const CAnalysedProgram program(SourceOf({".ORG $100", c.m_strText}));
    EXPECT_EQ(program.Length(0), 0u);
    EXPECT_EQ(program.Status(0), LINE_ERROR);
    EXPECT_EQ(program.Error(0), c.m_strError);
    EXPECT_EQ(program.Labels().FindLabel("LOOP"), nullptr);
  }
}

TEST(AssembleLineTest, LinesWithoutMnemonicGetNoCodeButTheirPlace) {
  for (const char* text : {"", " \t ", "; a note", "here:", "here: ; a note"}) {
    SCOPED_TRACE(std::string("line \"") + text + "\"");
    const CAnalysedProgram program(SourceOf({"nop", ".ORG $42", text}));
    ASSERT_EQ(program.LineCount(), 2u);
    EXPECT_EQ(program.Length(1), 0u);
    EXPECT_EQ(program.Status(1), LINE_OK);
    EXPECT_EQ(program.Error(1), "");
    EXPECT_EQ(program.Address(1), 0x42);
    EXPECT_EQ(program.SourceLine(1), 3);  // the .ORG line counted
  }
}

TEST(ProgramTest, ReEncodingRecordsNothingAndKeepsThePlace) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $40",
      "add #X",    // 0 @0x40
      "X: nop",    // 1 @0x42
      "ldj NONE",  // 2 @0x43, never defined
  }));
  EXPECT_EQ(program.Notes(), (std::vector<CNote>{{0, 0x40}, {2, 0x43}}));

  EXPECT_EQ(program.Code(0), (std::vector<int>{0x20, 0x42}));
  EXPECT_EQ(program.Address(0), 0x40);
  EXPECT_EQ(program.Refs("X"), (std::vector<CRef>{{0, false, REF_IMMEDIATE, 0x40}}));

  EXPECT_EQ(program.Code(2), (std::vector<int>{0x40, 0x00}));
  EXPECT_EQ(program.Address(2), 0x43);
  EXPECT_EQ(program.Error(2), ListingMessageLine(UndefinedLabelMessage("NONE")));
  EXPECT_EQ(program.Status(2), LINE_ERROR);
  EXPECT_EQ(program.Refs("NONE"), (std::vector<CRef>{{2, false, REF_LDJ, 0x43}}));
  EXPECT_EQ(program.Labels().GetSize(), 2u);
}

TEST(ProgramTest, ReEncodingKeepsErrorsAndWarnings) {
  CAnalysedProgram program(SourceOf({
      "lda #LATE",  // 0 @0
      "sub #LATE",  // 1 @1
      "ldj HIGH",   // 2 @3
      "inp $1F",    // 3 @5
      ".ORG $300",
      "LATE: nop",  // 4
      ".ORG $2000",
      "HIGH: nop",  // 5
  }));
  const size_t lda = 0;
  const size_t sub = 1;
  const size_t ldj = 2;
  const size_t wide = 3;
  EXPECT_EQ(program.Code(lda), (std::vector<int>{0x03}));  // the page of 0x300
  EXPECT_EQ(program.Status(lda), LINE_OK);
  EXPECT_EQ(program.Length(sub), 0u);
  EXPECT_EQ(program.Status(sub), LINE_RANGE_ERROR);
  EXPECT_EQ(program.Error(sub), GREATER_THAN_255);
  EXPECT_EQ(program.Length(ldj), 0u);
  EXPECT_EQ(program.Status(ldj), LINE_RANGE_ERROR);
  EXPECT_EQ(program.Error(ldj), GREATER_THAN_FFF);
  // A refused line keeps the place the first pass gave it.
  EXPECT_EQ(program.Address(sub), 0x01);
  EXPECT_EQ(program.Address(ldj), 0x03);

  // A further encoding changes nothing: neither status nor message is ever
  // reset. (The forward pass encodes each use once, so only a call of its
  // step on the records shows a second one.)
  ReencodeUsesOf(program.GetAnalysis(), sub);
  EXPECT_EQ(program.Status(sub), LINE_RANGE_ERROR);
  EXPECT_EQ(program.Error(sub), GREATER_THAN_255);
  EXPECT_EQ(program.Length(sub), 0u);
  EXPECT_EQ(program.Code(wide), (std::vector<int>{0x2F}));
  EXPECT_EQ(program.Status(wide), LINE_OK);
  EXPECT_EQ(program.Error(wide), ListingMessageLine(DirectPageWideMessage(0x1F)));
}

TEST(ProgramTest, UsesRecordTheAddressTheLineWasPlacedAt) {
  const CAnalysedProgram program(SourceOf({
      ".ORG 5",
      "X: nop",  // 0
      ".ORG -2",
      "add #X",  // 1
      ".ORG -2",
      "ldj Y",  // 2
  }));
  EXPECT_EQ(program.Address(1), -2);
  EXPECT_EQ(program.Address(2), -2);
  EXPECT_EQ(program.Refs("X"), (std::vector<CRef>{{1, true, REF_IMMEDIATE, -2}}));
  EXPECT_EQ(program.Refs("Y"), (std::vector<CRef>{{2, false, REF_LDJ, -2}}));
  EXPECT_EQ(program.Notes(), (std::vector<CNote>{{2, -2}}));
}

// What the first pass gives a use of a name that no line has defined yet:
// code that the forward pass later encodes again in the same form, and that
// a name never defined keeps. Analyse hands back the lines only as the
// forward pass leaves them, so the step is called directly here.
TEST(AssembleLineTest, AUseOfANameNotYetDefinedGetsProvisionalCode) {
  struct CCase {
    std::string m_strText;
    int32_t m_nAddress;
    std::vector<int> m_code;
  };
  const CCase cases[] = {
      {"jmp LOOP", 0x10, {0x58}},
      {"ldj LOOP", 0x11, {0x40, 0x00}},
      {"lda #LATE", 0x00, {0x10}},  // one byte, and no message
      {"sub #LATE", 0x01, {0x30, 0x00}},
      {"ldj HIGH", 0x03, {0x40, 0x00}},
      {"out PORT", 0x00, {0x90}},
      {"add #MASK", 0x01, {0x20, 0x00}},
      {"lda #PAGE", 0x03, {0x10}},
      {"ldj ENTRY", 0x04, {0x40, 0x00}},
      {"ldp #BANK", 0x06, {0x80}},
      {".BYTE NAME,1,NAME", 0x07, {0, 1, 0}},
      {"t: .BYTE 1,LATE,2,LATE", 0x100, {1, 0, 2, 0}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.m_strText);
    CSourceLineArray lines;
    CLabelTable labels;
    const size_t line =
        AssembleLine(c.m_strText, CTextRange{0, static_cast<uint32_t>(c.m_strText.size())},
                     c.m_nAddress, 1, lines, labels, nullptr);
    const std::span<const uint8_t> code = lines.GetCode(line);
    EXPECT_EQ(std::vector<int>(code.begin(), code.end()), c.m_code);
    EXPECT_EQ(lines.ElementAt(line).GetStatus(), LINE_OK);
    EXPECT_EQ(lines.GetMessage(line), nullptr);
    EXPECT_EQ(lines.ElementAt(line).GetAddress(), c.m_nAddress);
    ASSERT_GT(labels.GetRefCount(), 0u);
    for (size_t i = 0; i < labels.GetRefCount(); ++i) {
      EXPECT_FALSE(labels.RefAt(i).m_bBackward) << "use " << i;
    }
  }
}

// ---- Data lines

std::string OutOfByte(const std::string& value) {
  return "***Argument Error: The .BYTE value " + value + " does not fit in a byte.";
}

// A name defined by .EQU before its uses, in every form that takes a name.
TEST(ProgramTest, EquNamesAValueThatEveryOperandFormTakes) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $10",
      "PORT:\t.EQU 3",     // 0 @0x10
      "\tout PORT",        // 1 @0x10
      "MASK: .EQU $1F",    // 2 @0x11
      "add #MASK",         // 3 @0x11
      "PAGE: .EQU $300",   // 4 @0x13
      "lda #PAGE",         // 5 @0x13
      "ENTRY: .EQU $ABC",  // 6 @0x14
      "ldj ENTRY",         // 7 @0x14
      "BANK: .EQU 3",      // 8 @0x16
      "ldp #BANK",         // 9 @0x16
      "SMALL: .EQU 5",     // 10 @0x17
      "add #SMALL",        // 11 @0x17
      "NAME: .EQU -1",     // 12 @0x19
      ".BYTE NAME",        // 13 @0x19
  }));
  EXPECT_EQ(program.Code(1), (std::vector<int>{0x93}));
  EXPECT_EQ(program.Code(3), (std::vector<int>{0x20, 0x1F}));
  EXPECT_EQ(program.Code(5), (std::vector<int>{0x03}));
  EXPECT_EQ(program.Code(7), (std::vector<int>{0x4C, 0xBA}));
  EXPECT_EQ(program.Code(9), (std::vector<int>{0x83}));
  // Like every label in an immediate, the two-byte form: 20 05, not 25.
  EXPECT_EQ(program.Code(11), (std::vector<int>{0x20, 0x05}));
  EXPECT_EQ(program.Code(13), (std::vector<int>{0xFF}));

  // The .EQU line takes no room and has no message.
  EXPECT_EQ(program.Length(0), 0u);
  EXPECT_EQ(program.Error(0), "");
  EXPECT_EQ(program.Address(0), 0x10);
  EXPECT_EQ(program.Address(2), 0x11);
  EXPECT_EQ(program.NextAddress(), 0x1A);
  EXPECT_EQ(program.LookupLabel("PORT"), 3);
  EXPECT_EQ(program.LookupLabel("NAME"), -1);
  EXPECT_EQ(program.Refs("PORT"), (std::vector<CRef>{{1, true, REF_DIRECTPAGE, 0x10}}));
  EXPECT_EQ(program.Refs("BANK"), (std::vector<CRef>{{9, true, REF_IMMEDIATE, 0x16}}));
  EXPECT_EQ(program.Refs("NAME"), (std::vector<CRef>{{13, true, REF_BYTE, 0x19}}));
  EXPECT_EQ(program.Notes(), std::vector<CNote>{});
}

// The same uses before the .EQU lines: forward, and encoded again. (Their
// code before that is in AUseOfANameNotYetDefinedGetsProvisionalCode.)
TEST(ProgramTest, UsesBeforeAnEquAreEncodedAgain) {
  const CAnalysedProgram program(SourceOf({
      "out PORT",           // 0 @0
      "add #MASK",          // 1 @1
      "lda #PAGE",          // 2 @3
      "ldj ENTRY",          // 3 @4
      "ldp #BANK",          // 4 @6
      ".BYTE NAME,1,NAME",  // 5 @7
      "PORT: .EQU 3",
      "MASK: .EQU $1F",
      "PAGE: .EQU $300",
      "ENTRY: .EQU $ABC",
      "BANK: .EQU 3",
      "NAME: .EQU -1",
  }));
  EXPECT_EQ(program.Notes(),
            (std::vector<CNote>{{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 6}, {5, 7}, {5, 7}}));
  EXPECT_EQ(program.Code(0), (std::vector<int>{0x93}));
  EXPECT_EQ(program.Code(1), (std::vector<int>{0x20, 0x1F}));
  EXPECT_EQ(program.Code(2), (std::vector<int>{0x03}));
  EXPECT_EQ(program.Code(3), (std::vector<int>{0x4C, 0xBA}));
  EXPECT_EQ(program.Code(4), (std::vector<int>{0x83}));
  EXPECT_EQ(program.Code(5), (std::vector<int>{0xFF, 0x01, 0xFF}));
  for (size_t i = 0; i <= 5; ++i) {
    EXPECT_EQ(program.Status(i), LINE_OK) << "line " << i;
    EXPECT_EQ(program.Error(i), "") << "line " << i;
  }
  // Each name item its own use, at the line's address.
  EXPECT_EQ(program.Refs("NAME"),
            (std::vector<CRef>{{5, false, REF_BYTE, 7}, {5, false, REF_BYTE, 7}}));
  EXPECT_EQ(program.Refs("BANK"), (std::vector<CRef>{{4, false, REF_IMMEDIATE, 6}}));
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
    const CAnalysedProgram program(SourceOf({".ORG $42", c.m_strText}));
    EXPECT_EQ(program.Status(0), LINE_ERROR);
    EXPECT_EQ(program.Error(0), c.m_strError);
    EXPECT_EQ(program.Length(0), 0u);
    EXPECT_EQ(program.LookupLabel("L"), 0x42);
    EXPECT_EQ(program.NextAddress(), 0x42);
  }
  // Without a label there is nothing to define, value or not.
  for (const char* text : {".EQU 3", ".EQU", "  .EQU $10 ; port"}) {
    SCOPED_TRACE(text);
    const CAnalysedProgram program(SourceOf({text}));
    EXPECT_EQ(program.Status(0), LINE_ERROR);
    EXPECT_EQ(program.Error(0), "***Syntax Error: .EQU needs a label.");
    EXPECT_EQ(program.Labels().GetSize(), 0u);
  }
}

// A use after a definition takes that definition's value, a use before
// every definition the last one's; the second definition warns.
TEST(ProgramTest, AnEquNameDefinedTwice) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $20",
      "ldj A",      // 0 @0x20
      "A: .EQU 1",  // 1
      "add #A",     // 2 @0x22
      "A: .EQU 2",  // 3
      "add #A",     // 4 @0x24
      // A label line after them moves the name back to an address, and warns too.
      "A: nop",  // 5 @0x26
      // An .EQU line with an error still defines, at its address, and its error wins.
      "A: .EQU x",  // 6 @0x27
      "A: .EQU 5",  // 7
  }));
  EXPECT_EQ(program.Code(2), (std::vector<int>{0x20, 0x01}));
  EXPECT_EQ(program.Error(3), ListingMessageLine(DefinedTwiceMessage("A")));
  EXPECT_EQ(program.Status(3), LINE_OK);
  EXPECT_EQ(program.Code(4), (std::vector<int>{0x20, 0x02}));
  EXPECT_EQ(program.Error(5), ListingMessageLine(DefinedTwiceMessage("A")));
  EXPECT_EQ(program.Error(6), "***Syntax Error: Not a number: x");
  EXPECT_EQ(program.Error(7), ListingMessageLine(DefinedTwiceMessage("A")));
  // What each definition set, the refused one its address.
  EXPECT_EQ(program.Definitions("A"),
            (std::vector<CDefinition>{{1, 1}, {3, 2}, {5, 0x26}, {6, 0x27}, {7, 5}}));
  EXPECT_EQ(program.LookupLabel("A"), 5);
  EXPECT_EQ(program.Notes(), (std::vector<CNote>{{0, 0x20}}));
  EXPECT_EQ(program.Code(0), (std::vector<int>{0x45, 0x00}));
  EXPECT_EQ(program.Code(2), (std::vector<int>{0x20, 0x01}));
  EXPECT_EQ(program.Code(4), (std::vector<int>{0x20, 0x02}));
}

TEST(ProgramTest, ByteItemsAreEncodedAgainEachInItsOwnByte) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $100",
      "t: .BYTE 1,LATE,2,LATE",  // 0 @0x100, 4 bytes
      "ldj LATE",                // 1 @0x104: the same name, another fixup
      ".BYTE BIG",               // 2 @0x106
      ".BYTE NONE,3",            // 3 @0x107
      "nop",                     // 4 @0x109
      "here: .BYTE 9,here",      // 5 @0x10A
      "LATE: .EQU $7F",
      "BIG: .EQU 256",
  }));
  const size_t table = 0;
  const size_t ldj = 1;
  const size_t big = 2;
  const size_t none = 3;
  const size_t after = 4;
  const size_t self = 5;
  EXPECT_EQ(program.LookupLabel("t"), 0x100);
  // A label defined by its own line is a backward use, its address the
  // value: here beyond a byte, and the use stands all the same.
  EXPECT_EQ(program.Length(self), 0u);
  EXPECT_EQ(program.Error(self), OutOfByte("$10A"));

  EXPECT_EQ(program.Notes(),
            (std::vector<CNote>{{0, 0x100}, {0, 0x100}, {1, 0x104}, {2, 0x106}, {3, 0x107}}));
  EXPECT_EQ(program.Code(table), (std::vector<int>{1, 0x7F, 2, 0x7F}));
  EXPECT_EQ(program.Status(table), LINE_OK);
  EXPECT_EQ(program.Code(ldj), (std::vector<int>{0x4F, 0x70}));
  // Refused: no code, the place kept, nothing after it moves.
  EXPECT_EQ(program.Length(big), 0u);
  EXPECT_EQ(program.Status(big), LINE_ERROR);
  EXPECT_EQ(program.Error(big), OutOfByte("$100"));
  EXPECT_EQ(program.Address(big), 0x106);
  // Never defined: the error, beside the code of 0, as for any use.
  EXPECT_EQ(program.Code(none), (std::vector<int>{0, 3}));
  EXPECT_EQ(program.Status(none), LINE_ERROR);
  EXPECT_EQ(program.Error(none), ListingMessageLine(UndefinedLabelMessage("NONE")));
  EXPECT_EQ(program.Address(after), 0x109);
  EXPECT_EQ(program.Refs("LATE"), (std::vector<CRef>{{0, false, REF_BYTE, 0x100},
                                                     {0, false, REF_BYTE, 0x100},
                                                     {1, false, REF_LDJ, 0x104}}));
  EXPECT_EQ(program.Refs("here"), (std::vector<CRef>{{5, true, REF_BYTE, 0x10A}}));
}

TEST(ProgramTest, AByteLineWithAnErrorHasNoCodeAndOnlyTheUsesBeforeIt) {
  const CAnalysedProgram program(SourceOf({
      ".ORG $30",
      ".BYTE A,B,300,C",  // 0: the uses of A and B stand, C's not
      "x: .BYTE D,2:",    // 1
      ".BYTE 1, 2",       // 2
      ".BYTE",            // 3
      "A: .EQU 1",        // 4
      "B: .EQU 2",        // 5
  }));
  const size_t failed = 0;
  EXPECT_EQ(program.Address(1), 0x30) << "the refused line takes no room";
  EXPECT_EQ(program.Refs("A"), (std::vector<CRef>{{0, false, REF_BYTE, 0x30}}));
  EXPECT_EQ(program.Refs("B"), (std::vector<CRef>{{0, false, REF_BYTE, 0x30}}));
  EXPECT_EQ(program.Labels().FindLabel("C"), nullptr);
  // A tokenizer error stands, and no item is read.
  EXPECT_EQ(program.Error(1), ListingMessageLine(TrailingColonMessage("Argument", "D,2:")));
  EXPECT_EQ(program.Length(1), 0u);
  EXPECT_EQ(program.Labels().FindLabel("D"), nullptr);
  EXPECT_EQ(program.LookupLabel("x"), 0x30);
  // The argument ends at a blank, as on every line.
  EXPECT_EQ(program.Error(2),
            "***Syntax Error: .BYTE values are separated by commas without blanks: 1,");
  EXPECT_EQ(program.Error(3), "***Syntax Error: .BYTE needs a value.");
  // An error in the forward pass leaves a line that the first pass refused
  // as it was: both its uses are encoded again, and it keeps its message.
  EXPECT_EQ(program.Notes(), (std::vector<CNote>{{0, 0x30}, {0, 0x30}}));
  EXPECT_EQ(program.Error(failed), OutOfByte("$12C"));
  EXPECT_EQ(program.Length(failed), 0u);
  EXPECT_EQ(program.NextAddress(), 0x30);
}

}  // namespace
