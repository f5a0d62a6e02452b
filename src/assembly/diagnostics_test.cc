#include "assembly/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/analysis.h"
#include "common/messages.h"
#include "message_line.h"

namespace {

using namespace epromasm;

// The listing renders each category with its own prefix; a diagnostic keeps
// the category and the words alone, which the console and the editor show.
TEST(CollectDiagnostics, EachKeepsItsCategoryAndItsWordsAlone) {
  const CAnalysis analysis = Analyse(
      "\tfoo\n"         // 1: unknown mnemonic
      "L: nop\n"        // 2
      "L: nop\n"        // 3: defined twice
      "\tclr x:\n"      // 4: trailing colon
      "\t.ORG $1G\n"    // 5: not a number
      "\tldj x\n"       // 6: undefined
      "\t.ORG 5\n"      // 7
      "\t.BYTE 1\n"     // 8
      "\t.ORG 5\n"      // 9
      "\t.BYTE 2\n"     // 10: written twice
      "\t.ORG -1\n"     // 11: refused
      "\t.ORG $1FFF\n"  // 12
      "\tldj #$123\n"   // 13: beyond the size
  );
  const struct {
    std::string m_strListing;
    std::string m_strText;
  } expected[] = {
      {"***Syntax Error: Unknown Mnemonic: foo", "Unknown Mnemonic: foo"},
      {"CSourceLine::CSourceLine: **Warning: Label L is defined more than once; this definition "
       "replaces its address.",
       "Label L is defined more than once; this definition replaces its address."},
      {"CSourceLine::CSourceLine: **SyntaxError: Expected Argument: x: contains a trailing colon.",
       "Expected Argument: x: contains a trailing colon."},
      {" *** Error: The .ORG value \"$1G\" is not a number.  The address is not changed.",
       "The .ORG value \"$1G\" is not a number.  The address is not changed."},
      {"***Argument Error: Undefined label: x", "Undefined label: x"},
      {" *** Assemble Warning: Address 0005 is written a second time; the later byte replaces "
       "the earlier one.",
       "Address 0005 is written a second time; the later byte replaces the earlier one."},
      {" *** Error: The address -1 cannot be set.  The address is not changed.",
       "The address -1 cannot be set.  The address is not changed."},
      // The second byte, at 2000.
      {" *** Assemble Error: Address Exceeds designated EPROM size of 2048.",
       "Address Exceeds designated EPROM size of 2048."},
  };
  ASSERT_EQ(analysis.m_diagnostics.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const CDiagnostic& diagnostic = analysis.m_diagnostics[i];
    EXPECT_EQ(diagnostic.m_strText, expected[i].m_strText);
    EXPECT_EQ(ListingMessageLine(
                  CMessage{diagnostic.m_eCategory, diagnostic.m_eTopic, diagnostic.m_strText}),
              expected[i].m_strListing);
  }
}

// Where each kind of message points: the field it is about, as 0-based byte
// offsets, in the order of the source's lines.
TEST(CollectDiagnostics, EachMessageKindPointsAtItsField) {
  const CAnalysis analysis = Analyse(
      "\tfoo 5\n"              // 1: unknown mnemonic
      "\tclr #5\n"             // 2: wrong type: the argument
      "\tinp\n"                // 3: wrong type without argument: the mnemonic
      "\tadd #300 ; big\n"     // 4: value: the argument from its '#'
      "L: nop\n"               // 5
      "  L: nop\n"             // 6: defined twice: the label
      "\tclr x:\n"             // 7: trailing colon: the token
      "x .ORG 5\n"             // 8: text before: the name
      "\t.SIZE 1234\n"         // 9: bad value: its word
      "\t.ORG\n"               // 10: no value: the name
      "\tldj nowhere\n"        // 11: undefined: the argument
      "\t.ORG $1FFF\n"         // 12
      "\t  ldj #$123 ; far\n"  // 13: beyond the size: the line from its first non-blank
  );
  const struct {
    int32_t m_nLine;
    uint32_t m_nStart;
    uint32_t m_nEnd;
    Severity m_eSeverity;
  } expected[] = {
      {1, 1, 4, Severity::SEVERITY_ERROR},   {2, 5, 7, Severity::SEVERITY_ERROR},
      {3, 1, 4, Severity::SEVERITY_ERROR},   {4, 5, 9, Severity::SEVERITY_ERROR},
      {6, 2, 3, Severity::SEVERITY_WARNING}, {7, 5, 7, Severity::SEVERITY_ERROR},
      {8, 2, 6, Severity::SEVERITY_WARNING}, {9, 7, 11, Severity::SEVERITY_ERROR},
      {10, 1, 5, Severity::SEVERITY_ERROR},  {11, 5, 12, Severity::SEVERITY_ERROR},
      {13, 3, 18, Severity::SEVERITY_ERROR},
  };
  ASSERT_EQ(analysis.m_diagnostics.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const CDiagnostic& diagnostic = analysis.m_diagnostics[i];
    SCOPED_TRACE(diagnostic.m_strText);
    EXPECT_EQ(diagnostic.m_nSourceLine, expected[i].m_nLine);
    EXPECT_EQ(diagnostic.m_nColumnStart, expected[i].m_nStart);
    EXPECT_EQ(diagnostic.m_nColumnEnd, expected[i].m_nEnd);
    EXPECT_EQ(diagnostic.m_eSeverity, expected[i].m_eSeverity);
  }
}

std::string WithoutLeadingBlanks(const std::string& text) {
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

struct CExpectedField {
  int32_t m_nLine;
  uint32_t m_nStart;
  uint32_t m_nEnd;
  std::string m_strText;
};

void ExpectFields(const CAnalysis& analysis, const std::vector<CExpectedField>& expected) {
  ASSERT_EQ(analysis.m_diagnostics.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CDiagnostic& diagnostic = analysis.m_diagnostics[i];
    SCOPED_TRACE(diagnostic.m_strText);
    EXPECT_EQ(diagnostic.m_nSourceLine, expected[i].m_nLine);
    EXPECT_EQ(diagnostic.m_nColumnStart, expected[i].m_nStart);
    EXPECT_EQ(diagnostic.m_nColumnEnd, expected[i].m_nEnd);
    EXPECT_EQ(WithoutLeadingBlanks(ListingMessageLine(
                  CMessage{diagnostic.m_eCategory, diagnostic.m_eTopic, diagnostic.m_strText})),
              expected[i].m_strText);
  }
}

// A number beyond 32 bits points at the operand, '#' included, or at the
// directive's value.
TEST(CollectDiagnostics, NumbersBeyond32BitsPointAtTheirValue) {
  const CAnalysis analysis = Analyse(
      "	add #$100000005 ; big\n"  // 1
      "	inp 99999999999\n"        // 2
      "  .ORG $100000010\n"       // 3
      "	.SIZE -2147483649\n"      // 4
  );
  ExpectFields(analysis,
               {
                   {1, 5, 16, "***Syntax Error: Number does not fit in 32 bits: #$100000005"},
                   {2, 5, 16, "***Syntax Error: Number does not fit in 32 bits: 99999999999"},
                   {3, 7, 17,
                    "*** Error: The .ORG value \"$100000010\" does not fit in 32 bits.  The "
                    "address is not changed."},
                   {4, 7, 18,
                    "*** Error: The .SIZE value \"-2147483649\" does not fit in 32 bits.  The "
                    "size is not changed."},
               });
}

// The data lines' messages: those about a value or an item point at the
// argument, those about what is missing at the mnemonic.
TEST(CollectDiagnostics, DataLineMessagesPointAtTheirField) {
  const CAnalysis analysis = Analyse(
      "L:\t.EQU\n"             // 1: no value: the mnemonic
      "\t.EQU 5\n"             // 2: no label: the mnemonic
      "P: .EQU $1G\n"          // 3: not a number: the argument
      "Q: .EQU 99999999999\n"  // 4: beyond 32 bits: the argument
      "\t.BYTE ; none\n"       // 5: no value: the mnemonic
      "\t.BYTE 1, 2\n"         // 6: an empty item: the argument, which ends at the blank
      "\t.BYTE 1,x[,3\n"       // 7: an item no number: that item
      "\t.BYTE 256\n"          // 8: out of range
      "\t.BYTE $100000000\n"   // 9: beyond 32 bits
      "\t.BYTE LATE\n"         // 10: out of range once the value is known
      "LATE: .EQU 300\n"       // 11
      "\t.BYTE NONE\n"         // 12: undefined
  );
  ExpectFields(
      analysis,
      {
          {1, 3, 7, "***Syntax Error: .EQU needs a value."},
          {2, 1, 5, "***Syntax Error: .EQU needs a label."},
          {3, 8, 11, "***Syntax Error: Not a number: $1G"},
          {4, 8, 19, "***Syntax Error: Number does not fit in 32 bits: 99999999999"},
          {5, 1, 6, "***Syntax Error: .BYTE needs a value."},
          {6, 7, 9, "***Syntax Error: .BYTE values are separated by commas without blanks: 1,"},
          {7, 9, 11, "***Syntax Error: Not a number: x["},
          {8, 7, 10, "***Argument Error: The .BYTE value $100 does not fit in a byte."},
          {9, 7, 17, "***Syntax Error: Number does not fit in 32 bits: $100000000"},
          {10, 7, 11, "***Argument Error: The .BYTE value $12C does not fit in a byte."},
          {12, 7, 11, "***Argument Error: Undefined label: NONE"},
      });
  for (const CDiagnostic& diagnostic : analysis.m_diagnostics) {
    EXPECT_EQ(diagnostic.m_eSeverity, Severity::SEVERITY_ERROR) << diagnostic.m_strText;
  }
  EXPECT_EQ(analysis.m_nErrors, 11);
}

}  // namespace
