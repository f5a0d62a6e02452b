// The first pass as its records show it: what each .ORG and .SIZE line set
// or why it set nothing, and the addresses, origins and line indices that
// the stored lines receive. Only the echoes of a few directives are read
// from whole runs. The command line and its early ends are in
// tests/command_line_test.cc; the listing's rows and label report are
// compared byte for byte in tests/e2e.
#include "assembly/first_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysed_program.h"
#include "assembly/analysis.h"
#include "driver/listing.h"
#include "message_line.h"
#include "test_util.h"

namespace {

using namespace epromasm;
using enum DirectiveKind;
using enum Severity;
using enum RefKind;
using test::CAnalysedProgram;
using test::CNote;
using test::CRef;

// What a directive line should have left in its record. The messages are
// as the listing shows them.
struct CDirective {
  DirectiveKind m_eKind;
  std::string m_strLine;
  std::optional<int32_t> m_nValue;  // what it set, when it was carried out
  std::string m_strError;
  std::string m_strWarning;
};

const std::string TEXT_BEFORE_ORG = " *** Warning: The text before .ORG on this line is ignored.";
const std::string TEXT_BEFORE_SIZE = " *** Warning: The text before .SIZE on this line is ignored.";

CDirective SetTo(DirectiveKind kind, std::string line, int32_t value, std::string warning = {}) {
  return CDirective{kind, std::move(line), value, {}, std::move(warning)};
}

CDirective Refused(DirectiveKind kind, std::string line, std::string error,
                   std::string warning = {}) {
  return CDirective{kind, std::move(line), std::nullopt, std::move(error), std::move(warning)};
}

void ExpectDirectives(const CAnalysis& analysis, const std::vector<CDirective>& expected) {
  ASSERT_EQ(analysis.m_directives.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("directive " + std::to_string(i));
    const CDirectiveEvent& event = analysis.m_directives[i];
    EXPECT_EQ(event.m_eKind, expected[i].m_eKind);
    EXPECT_EQ(analysis.GetText(event.m_text), expected[i].m_strLine);
    EXPECT_EQ(event.m_nValue, expected[i].m_nValue);
    EXPECT_EQ(ListingMessageLine(event.m_error), expected[i].m_strError);
    EXPECT_EQ(ListingMessageLine(event.m_warning), expected[i].m_strWarning);
  }
}

// A stored line: its address, code, text and message.
struct CRow {
  int32_t m_nAddress;
  std::vector<int> m_code;
  std::string m_strText;
  std::string m_strError;
};

void ExpectRows(const CAnalysedProgram& program, const std::vector<CRow>& expected) {
  ASSERT_EQ(program.LineCount(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(program.Address(i), expected[i].m_nAddress);
    EXPECT_EQ(program.Code(i), expected[i].m_code);
    EXPECT_EQ(program.Text(i), expected[i].m_strText);
    EXPECT_EQ(program.Error(i), expected[i].m_strError);
  }
}

// A diagnostic: its physical line, where its field starts (0-based), its
// severity and its words.
struct CProblem {
  int32_t m_nLine;
  uint32_t m_nColumn;
  Severity m_eSeverity;
  std::string m_strText;
};

void ExpectDiagnostics(const CAnalysis& analysis, const std::vector<CProblem>& expected) {
  ASSERT_EQ(analysis.m_diagnostics.size(), expected.size());
  int32_t errors = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("diagnostic " + std::to_string(i));
    const CDiagnostic& diagnostic = analysis.m_diagnostics[i];
    EXPECT_EQ(diagnostic.m_nSourceLine, expected[i].m_nLine);
    EXPECT_EQ(diagnostic.m_nColumnStart, expected[i].m_nColumn);
    EXPECT_EQ(diagnostic.m_eSeverity, expected[i].m_eSeverity);
    EXPECT_EQ(diagnostic.m_strText, expected[i].m_strText);
    errors += expected[i].m_eSeverity == SEVERITY_ERROR ? 1 : 0;
  }
  // The run's status follows the errors alone.
  EXPECT_EQ(analysis.m_nErrors, errors);
  EXPECT_EQ(analysis.m_nWarnings, static_cast<int32_t>(expected.size()) - errors);
}

int ImageByte(const CAnalysis& analysis, size_t address) {
  return analysis.m_image.m_byBytes.at(address);
}

// ---------------------------------------------------------------------------
// Sources without a stored line, which make the run end after the directive
// echoes: the plainest view of how directive values are read.

struct CDirectiveCase {
  const char* m_szName;
  std::string m_strSource;
  std::vector<CDirective> m_directives;
  int32_t m_nEpromSize;
};

const std::string ORG_NO_VALUE =
    " *** Error: The .ORG directive has no value.  The address is not changed.";
const std::string SIZE_NO_VALUE =
    " *** Error: The .SIZE directive has no value.  The size is not changed.";
const std::string SIZE_4096_AT_8192 =
    " *** Error: New EPROM size: 4096, is not supported.  Using default size of 8192 bytes.";
const std::string SIZE_4096_AT_16384 =
    " *** Error: New EPROM size: 4096, is not supported.  Using default size of 16384 bytes.";

std::string OrgNotANumber(const std::string& value) {
  return " *** Error: The .ORG value \"" + value +
         "\" is not a number.  The address is not changed.";
}
std::string OrgTooLarge(const std::string& value) {
  return " *** Error: The .ORG value \"" + value +
         "\" does not fit in 32 bits.  The address is not changed.";
}
std::string SizeNotANumber(const std::string& value) {
  return " *** Error: The .SIZE value \"" + value + "\" is not a number.  The size is not changed.";
}
std::string SizeTooLarge(const std::string& value) {
  return " *** Error: The .SIZE value \"" + value +
         "\" does not fit in 32 bits.  The size is not changed.";
}

const CDirectiveCase DIRECTIVE_CASES[] = {
    {"empty file", "", {}, 8192},
    {"org decimal", ".ORG 256\n", {SetTo(DIRECTIVE_ORG, ".ORG 256", 256)}, 8192},
    {"org hexadecimal", ".ORG $100\n", {SetTo(DIRECTIVE_ORG, ".ORG $100", 256)}, 8192},
    {"org lower-case digits", ".ORG $ff\n", {SetTo(DIRECTIVE_ORG, ".ORG $ff", 255)}, 8192},
    {"org one digit", ".ORG 10\n", {SetTo(DIRECTIVE_ORG, ".ORG 10", 10)}, 8192},
    {"org four digits", ".ORG 4096\n", {SetTo(DIRECTIVE_ORG, ".ORG 4096", 4096)}, 8192},
    {"org wider than four", ".ORG $12345\n", {SetTo(DIRECTIVE_ORG, ".ORG $12345", 74565)}, 8192},
    // The value is the word right after the name.
    {"org comment after value",
     ".ORG $100 ; start of code\n",
     {SetTo(DIRECTIVE_ORG, ".ORG $100 ; start of code", 256)},
     8192},
    {"org tab instead of blank", ".ORG\t$100\n", {SetTo(DIRECTIVE_ORG, ".ORG\t$100", 256)}, 8192},
    {"org trailing blank", ".ORG $100 \n", {SetTo(DIRECTIVE_ORG, ".ORG $100 ", 256)}, 8192},
    {"org value ends at a semicolon",
     ".ORG $10;x\n",
     {SetTo(DIRECTIVE_ORG, ".ORG $10;x", 16)},
     8192},
    {"org no value", ".ORG\n", {Refused(DIRECTIVE_ORG, ".ORG", ORG_NO_VALUE)}, 8192},
    {"org only blanks and a comment",
     ".ORG \t ; none\n",
     {Refused(DIRECTIVE_ORG, ".ORG \t ; none", ORG_NO_VALUE)},
     8192},
    {"org tab after last blank", ".ORG \t5\n", {SetTo(DIRECTIVE_ORG, ".ORG \t5", 5)}, 8192},
    {"org indented", "   .ORG 32\n", {SetTo(DIRECTIVE_ORG, "   .ORG 32", 32)}, 8192},
    {"org decimal with a letter",
     ".ORG 12abc\n",
     {Refused(DIRECTIVE_ORG, ".ORG 12abc", OrgNotANumber("12abc"))},
     8192},
    {"org plus sign",
     ".ORG +7\n",
     {Refused(DIRECTIVE_ORG, ".ORG +7",
              " *** Error: The .ORG value \"+7\" is not a valid expression.  The address is not "
              "changed.")},
     8192},
    {"org negative", ".ORG -2\n", {SetTo(DIRECTIVE_ORG, ".ORG -2", -2)}, 8192},
    {"org invalid hex digit",
     ".ORG $1G\n",
     {Refused(DIRECTIVE_ORG, ".ORG $1G", OrgNotANumber("$1G"))},
     8192},
    {"org dollar alone", ".ORG $\n", {Refused(DIRECTIVE_ORG, ".ORG $", OrgNotANumber("$"))}, 8192},
    {"org minus before dollar",
     ".ORG -$10\n",
     // An operator makes the value an expression: minus sixteen.
     {SetTo(DIRECTIVE_ORG, ".ORG -$10", -16)},
     8192},
    // A value must fit in 32 bits; one that does not is refused, never cut.
    {"org nine hexadecimal digits",
     ".ORG $123456789\n",
     {Refused(DIRECTIVE_ORG, ".ORG $123456789", OrgTooLarge("$123456789"))},
     8192},
    {"org nine digits after a leading zero",
     ".ORG $100000010\n",
     {Refused(DIRECTIVE_ORG, ".ORG $100000010", OrgTooLarge("$100000010"))},
     8192},
    {"org leading zeros do not count",
     ".ORG $000000010\n",
     {SetTo(DIRECTIVE_ORG, ".ORG $000000010", 16)},
     8192},
    {"org eight hexadecimal digits",
     ".ORG $7FFFFFFF\n",
     {SetTo(DIRECTIVE_ORG, ".ORG $7FFFFFFF", 2147483647)},
     8192},
    {"org decimal too large",
     ".ORG 99999999999\n",
     {Refused(DIRECTIVE_ORG, ".ORG 99999999999", OrgTooLarge("99999999999"))},
     8192},
    {"org largest decimal",
     ".ORG 2147483647\n",
     {SetTo(DIRECTIVE_ORG, ".ORG 2147483647", 2147483647)},
     8192},
    {"org one beyond the largest decimal",
     ".ORG 2147483648\n",
     {Refused(DIRECTIVE_ORG, ".ORG 2147483648", OrgTooLarge("2147483648"))},
     8192},
    {"org smallest decimal",
     ".ORG -2147483648\n",
     {SetTo(DIRECTIVE_ORG, ".ORG -2147483648", INT32_MIN)},
     8192},
    {"org one below the smallest decimal",
     ".ORG -2147483649\n",
     {Refused(DIRECTIVE_ORG, ".ORG -2147483649", OrgTooLarge("-2147483649"))},
     8192},
    {"size too large",
     ".SIZE 99999999999\n",
     {Refused(DIRECTIVE_SIZE, ".SIZE 99999999999", SizeTooLarge("99999999999"))},
     8192},
    {"size nine hexadecimal digits",
     ".SIZE $100004000\n",
     {Refused(DIRECTIVE_SIZE, ".SIZE $100004000", SizeTooLarge("$100004000"))},
     8192},
    {"size leading zeros do not count",
     ".SIZE $000004000\n",
     {SetTo(DIRECTIVE_SIZE, ".SIZE $000004000", 16384)},
     16384},
    // Text before the name: still a directive, with a warning.
    {"org with label in front",
     "START: .ORG $20\n",
     {SetTo(DIRECTIVE_ORG, "START: .ORG $20", 32, TEXT_BEFORE_ORG)},
     8192},
    {"comment mentioning org",
     "nop ; skip the .ORG area\n",
     {Refused(DIRECTIVE_ORG, "nop ; skip the .ORG area", OrgNotANumber("area"), TEXT_BEFORE_ORG)},
     8192},
    // The .SIZE in front is text before the name too: the size stays.
    {"both names is an origin",
     ".SIZE 16384 .ORG 8\n",
     {SetTo(DIRECTIVE_ORG, ".SIZE 16384 .ORG 8", 8, TEXT_BEFORE_ORG)},
     8192},
    {"size after an instruction",
     "clr .SIZE 8192\n",
     {SetTo(DIRECTIVE_SIZE, "clr .SIZE 8192", 8192, TEXT_BEFORE_SIZE)},
     8192},
    {"two origins in a row",
     ".ORG $20\n.ORG $30\n",
     {SetTo(DIRECTIVE_ORG, ".ORG $20", 32), SetTo(DIRECTIVE_ORG, ".ORG $30", 48)},
     8192},
    {"size decimal 16384", ".SIZE 16384\n", {SetTo(DIRECTIVE_SIZE, ".SIZE 16384", 16384)}, 16384},
    {"size hexadecimal 16384",
     ".SIZE $4000\n",
     {SetTo(DIRECTIVE_SIZE, ".SIZE $4000", 16384)},
     16384},
    {"size decimal 8192", ".SIZE 8192\n", {SetTo(DIRECTIVE_SIZE, ".SIZE 8192", 8192)}, 8192},
    {"size hexadecimal 8192", ".SIZE $2000\n", {SetTo(DIRECTIVE_SIZE, ".SIZE $2000", 8192)}, 8192},
    {"size indented", "  .SIZE 16384\n", {SetTo(DIRECTIVE_SIZE, "  .SIZE 16384", 16384)}, 16384},
    {"size unsupported",
     ".SIZE 4096\n",
     {Refused(DIRECTIVE_SIZE, ".SIZE 4096", SIZE_4096_AT_8192)},
     8192},
    {"size trailing blank",
     ".SIZE 16384 \n",
     {SetTo(DIRECTIVE_SIZE, ".SIZE 16384 ", 16384)},
     16384},
    {"size tab instead of blank",
     ".SIZE\t16384\n",
     {SetTo(DIRECTIVE_SIZE, ".SIZE\t16384", 16384)},
     16384},
    {"size comment after value",
     ".SIZE 16384 ; big\n",
     {SetTo(DIRECTIVE_SIZE, ".SIZE 16384 ; big", 16384)},
     16384},
    {"size no value", ".SIZE\n", {Refused(DIRECTIVE_SIZE, ".SIZE", SIZE_NO_VALUE)}, 8192},
    {"size not a number",
     ".SIZE big\n",
     {Refused(DIRECTIVE_SIZE, ".SIZE big", SizeNotANumber("big"))},
     8192},
    {"size not a number keeps the size in force",
     ".SIZE 16384\n.SIZE 4K\n.SIZE 4096\n",
     {SetTo(DIRECTIVE_SIZE, ".SIZE 16384", 16384),
      Refused(DIRECTIVE_SIZE, ".SIZE 4K", SizeNotANumber("4K")),
      Refused(DIRECTIVE_SIZE, ".SIZE 4096", SIZE_4096_AT_16384)},
     16384},
    {"size error names the size in force",
     ".SIZE 4096\n.SIZE 16384\n.SIZE 4096\n",
     {Refused(DIRECTIVE_SIZE, ".SIZE 4096", SIZE_4096_AT_8192),
      SetTo(DIRECTIVE_SIZE, ".SIZE 16384", 16384),
      Refused(DIRECTIVE_SIZE, ".SIZE 4096", SIZE_4096_AT_16384)},
     16384},
    {"size back to 8192",
     ".SIZE 16384\n.SIZE 8192\n.SIZE 4096\n",
     {SetTo(DIRECTIVE_SIZE, ".SIZE 16384", 16384), SetTo(DIRECTIVE_SIZE, ".SIZE 8192", 8192),
      Refused(DIRECTIVE_SIZE, ".SIZE 4096", SIZE_4096_AT_8192)},
     8192},
    {"last line without newline", ".ORG 5", {SetTo(DIRECTIVE_ORG, ".ORG 5", 5)}, 8192},
};

TEST(DirectiveTest, EachRecordKeepsWhatItSetOrWhyNot) {
  for (const CDirectiveCase& testCase : DIRECTIVE_CASES) {
    SCOPED_TRACE(testCase.m_szName);
    const CAnalysis analysis = Analyse(testCase.m_strSource);
    EXPECT_TRUE(analysis.IsEmpty()) << "no stored line";
    ExpectDirectives(analysis, testCase.m_directives);
    EXPECT_EQ(analysis.m_nEpromSize, testCase.m_nEpromSize);
  }
}

// How the listing echoes a directive is the listing writer's. These are the
// echoes that no fixture in tests/e2e shows, rendered from the records into
// a string; the last one also through a whole run, which ends early.
struct CEchoCase {
  // Used only for SCOPED_TRACE, to tell which row of the table failed.
  const char* m_szName;
  // The whole source text. It must hold directive lines only, or nothing: a single other line,
  // even a comment, would be stored and turn the run into a complete one.
  std::string m_strSource;
  std::string m_strEchoes;  // the listing after its header
};

const CEchoCase ECHO_CASES[] = {
    {"empty file", "", ""},
    {"org wider than four", ".ORG $12345\n",
     ".ORG $12345\n *** Set the address to 12345 (74565)\n"},
    {"org largest decimal", ".ORG 2147483647\n",
     ".ORG 2147483647\n *** Set the address to 7fffffff (2147483647)\n"},
    {"org smallest decimal", ".ORG -2147483648\n",
     ".ORG -2147483648\n *** Set the address to 80000000 (-2147483648)\n"},
    {"org with label in front", "START: .ORG $20\n",
     "START: .ORG $20\n *** Warning: The text before .ORG on this line is ignored.\n"
     " *** Set the address to   20 (32)\n"},
    {"size decimal 8192", ".SIZE 8192\n", ".SIZE 8192\n *** Set for EPROM size to 2048 bytes.\n"},
    {"last line without newline", ".ORG 5", ".ORG 5\n *** Set the address to    5 (5)\n"},
};

// The echoes as the listing writer renders the records, in memory.
TEST(EmptySourceTest, DirectivesAreEchoedFromTheirRecords) {
  const std::string header = " *** Start Of Assembly Listing ***\n";
  for (const auto& testCase : ECHO_CASES) {
    SCOPED_TRACE(testCase.m_szName);
    const CAnalysis analysis = Analyse(testCase.m_strSource);
    EXPECT_TRUE(analysis.IsEmpty());
    CStringSink listing;
    WriteListing(listing, analysis, ListingExtent::LISTING_DIRECTIVES);
    EXPECT_EQ(listing.GetText(), header + testCase.m_strEchoes);
  }
}

// A source without a stored line ends the run early: the listing holds the
// echoes, and no image is written.
TEST(EmptySourceTest, TheRunEndsEarlyAfterTheEchoes) {
  const CEchoCase& testCase = ECHO_CASES[std::size(ECHO_CASES) - 1];
  test::CTempDir dir;
  test::CAssembly assembly = test::Assemble(dir, testCase.m_strSource);
  EXPECT_EQ(assembly.m_run.m_nExit, 2);
  EXPECT_EQ(assembly.m_run.m_strOut, "The source file is empty.\n");
  EXPECT_EQ(assembly.m_run.m_strErr, "");
  EXPECT_EQ(assembly.m_strListing, " *** Start Of Assembly Listing ***\n" + testCase.m_strEchoes);
  for (const char* suffix : {".t7", ".p7", ".u7", ".r7"}) {
    EXPECT_FALSE(test::FileExists(assembly.m_strSource + suffix)) << suffix;
  }
}

// ---------------------------------------------------------------------------
// Whole programs: what the stored lines are handed

TEST(FirstPassTest, OriginIsTakenByTheNextStoredLine) {
  const CAnalysedProgram program(
      ".ORG $100\n"
      "; entry\n"
      "A: ldj #5\n"
      "B: nop\n");
  const CAnalysis& analysis = program.GetAnalysis();
  ExpectDirectives(analysis, {SetTo(DIRECTIVE_ORG, ".ORG $100", 256)});
  // The comment line takes the origin; having no code it leaves the address there.
  ExpectRows(program, {{0x100, {}, "; entry", ""},
                       {0x100, {0x45, 0x00}, "A: ldj #5", ""},
                       {0x102, {0x5f}, "B: nop", ""}});
  EXPECT_EQ(program.LabelNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(program.LookupLabel("A"), 0x100);
  EXPECT_EQ(program.LookupLabel("B"), 0x102);
  EXPECT_EQ(program.Notes(), std::vector<CNote>{});
  ExpectDiagnostics(analysis, {});
  // By address; how the four image files share them is the image writer's.
  ASSERT_EQ(analysis.m_image.m_byBytes.size(), 8192u);
  EXPECT_EQ(ImageByte(analysis, 0x100), 0x45);
  EXPECT_EQ(ImageByte(analysis, 0x101), 0x00);
  EXPECT_EQ(ImageByte(analysis, 0x102), 0x5f);
}

TEST(FirstPassTest, LineIndicesCountStoredLinesOnly) {
  // Stored lines 0 to 3; the directives in between take no index, and the
  // .SIZE between .ORG and nop leaves the origin pending.
  const CAnalysedProgram program(
      "ldj FWD\n"
      ".ORG $10\n"
      ".SIZE 8192\n"
      "nop\n"
      "ldj FWD\n"
      "FWD: nop\n");
  const CAnalysis& analysis = program.GetAnalysis();
  ExpectDirectives(
      analysis, {SetTo(DIRECTIVE_ORG, ".ORG $10", 16), SetTo(DIRECTIVE_SIZE, ".SIZE 8192", 8192)});
  EXPECT_EQ(program.Notes(), (std::vector<CNote>{{0, 0x00}, {2, 0x11}}));
  // FWD lies at 0x13: ldj gives 0x40 + 3, then 0x10.
  ExpectRows(program, {{0x00, {0x43, 0x10}, "ldj FWD", ""},
                       {0x10, {0x5f}, "nop", ""},
                       {0x11, {0x43, 0x10}, "ldj FWD", ""},
                       {0x13, {0x5f}, "FWD: nop", ""}});
  // Their physical lines count the directives all the same.
  const int32_t sourceLines[] = {1, 4, 5, 6};
  for (size_t i = 0; i < std::size(sourceLines); ++i) {
    EXPECT_EQ(program.SourceLine(i), sourceLines[i]) << "line " << i;
  }
  EXPECT_EQ(program.LabelNames(), std::vector<std::string>{"FWD"});
  EXPECT_EQ(program.LookupLabel("FWD"), 0x13);
  EXPECT_EQ(program.Refs("FWD"),
            (std::vector<CRef>{{0, false, REF_LDJ, 0x00}, {2, false, REF_LDJ, 0x11}}));
  ExpectDiagnostics(analysis, {});
}

TEST(FirstPassTest, LabelAndItsUseAfterAnOriginTakeTheOrigin) {
  // The line after .ORG defines a label that was used before and uses it itself:
  // both the definition and the recorded use lie at 0x40, not at 2.
  const CAnalysedProgram program(
      "ldj L\n"
      ".ORG $40\n"
      "L: ldj L\n");
  const CAnalysis& analysis = program.GetAnalysis();
  ExpectDirectives(analysis, {SetTo(DIRECTIVE_ORG, ".ORG $40", 64)});
  EXPECT_EQ(program.Notes(), (std::vector<CNote>{{0, 0x00}}));
  ExpectRows(program, {{0x00, {0x40, 0x40}, "ldj L", ""}, {0x40, {0x40, 0x40}, "L: ldj L", ""}});
  EXPECT_EQ(program.LabelNames(), std::vector<std::string>{"L"});
  EXPECT_EQ(program.LookupLabel("L"), 0x40);
  EXPECT_EQ(program.Definitions("L"), (std::vector<test::CDefinition>{{1, 0x40}}));
  EXPECT_EQ(program.Refs("L"),
            (std::vector<CRef>{{0, false, REF_LDJ, 0x00}, {1, true, REF_LDJ, 0x40}}));
  ExpectDiagnostics(analysis, {});
}

TEST(FirstPassTest, DirectiveLinesDefineNoLabelAndALastOriginIsUnused) {
  const CAnalysedProgram program(
      "START: .ORG $20\n"
      ".ORG $30\n"
      "nop\n"
      ".ORG $100\n");
  const CAnalysis& analysis = program.GetAnalysis();
  ExpectDirectives(analysis,
                   {SetTo(DIRECTIVE_ORG, "START: .ORG $20", 32, TEXT_BEFORE_ORG),
                    SetTo(DIRECTIVE_ORG, ".ORG $30", 48), SetTo(DIRECTIVE_ORG, ".ORG $100", 256)});
  ExpectRows(program, {{0x30, {0x5f}, "nop", ""}});
  // The label in front of the directive is not defined, and is warned of at
  // the directive's name.
  EXPECT_EQ(program.LabelNames(), std::vector<std::string>{});
  ExpectDiagnostics(analysis,
                    {{1, 7, SEVERITY_WARNING, "The text before .ORG on this line is ignored."}});
  ASSERT_EQ(analysis.m_image.m_byBytes.size(), 8192u);
  EXPECT_EQ(ImageByte(analysis, 0x30), 0x5f);
  EXPECT_EQ(ImageByte(analysis, 0x20), 0xff);
}

TEST(FirstPassTest, LowerCaseOrgIsAStoredLine) {
  const CAnalysedProgram program(
      ".SIZE 8192\n"
      ".org $100\n"
      "nop\n");
  const CAnalysis& analysis = program.GetAnalysis();
  ExpectDirectives(analysis, {SetTo(DIRECTIVE_SIZE, ".SIZE 8192", 8192)});
  ExpectRows(program, {{0x00, {}, ".org $100", "***Syntax Error: Unknown Mnemonic: .org"},
                       {0x00, {0x5f}, "nop", ""}});
  EXPECT_EQ(program.LabelNames(), std::vector<std::string>{});
  // The diagnostic names the physical line, the directive line counted.
  ExpectDiagnostics(analysis, {{2, 0, SEVERITY_ERROR, "Unknown Mnemonic: .org"}});
}

TEST(FirstPassTest, SizeErrorInACompletedRunIsAnError) {
  const CAnalysedProgram program(
      "nop\n"
      ".SIZE 4096\n");
  const CAnalysis& analysis = program.GetAnalysis();
  ExpectDirectives(analysis, {Refused(DIRECTIVE_SIZE, ".SIZE 4096", SIZE_4096_AT_8192)});
  ExpectRows(program, {{0x00, {0x5f}, "nop", ""}});
  EXPECT_EQ(program.LabelNames(), std::vector<std::string>{});
  // At the value's word, in column 7.
  ExpectDiagnostics(analysis, {{2, 6, SEVERITY_ERROR,
                                "New EPROM size: 4096, is not supported.  Using default size of "
                                "8192 bytes."}});
  EXPECT_EQ(analysis.m_nEpromSize, 8192);
}

TEST(FirstPassTest, LastAcceptedSizeDirectiveSetsTheImageSize) {
  struct CSizeCase {
    const char* m_szSource;
    int32_t m_nEpromSize;  // a quarter of it in each image file
    int32_t m_nErrors;
  };
  const CSizeCase cases[] = {
      {"nop\n", 8192, 0},
      {"nop\n.SIZE 16384\n", 16384, 0},
      {".SIZE $4000\nnop\n", 16384, 0},
      {".SIZE 16384\n.SIZE 4096\nnop\n", 16384, 1},
      {".SIZE 16384\nnop\n.SIZE 8192\n", 8192, 0},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.m_szSource);
    const CAnalysis analysis = Analyse(testCase.m_szSource);
    EXPECT_EQ(analysis.m_nErrors, testCase.m_nErrors);
    EXPECT_EQ(analysis.m_nEpromSize, testCase.m_nEpromSize);
    ASSERT_EQ(analysis.m_image.m_byBytes.size(), static_cast<size_t>(testCase.m_nEpromSize));
    EXPECT_EQ(ImageByte(analysis, 0), 0x5f);
  }
}

TEST(FirstPassTest, AddressesWrapAtTheTopOfTheSignedRange) {
  const CAnalysedProgram program(
      ".ORG 2147483647\n"
      "nop\n"
      "nop\n");
  const CAnalysis& analysis = program.GetAnalysis();
  ExpectDirectives(analysis, {SetTo(DIRECTIVE_ORG, ".ORG 2147483647", 2147483647)});
  ExpectRows(program, {{2147483647, {0x5f}, "nop", ""}, {INT32_MIN, {0x5f}, "nop", ""}});
  // Neither byte lands in the EPROM.
  const std::vector<CPlacementIssue>& issues = analysis.m_image.m_issues;
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].m_nLine, 0u);
  EXPECT_EQ(issues[0].m_nAddress, 2147483647);
  EXPECT_EQ(ListingMessageLine(PlacementIssueMessage(issues[0], analysis.m_nEpromSize)),
            " *** Assemble Error: Address Exceeds designated EPROM size of 2048.");
  EXPECT_EQ(issues[1].m_nLine, 1u);
  EXPECT_EQ(issues[1].m_nAddress, INT32_MIN);
  EXPECT_EQ(ListingMessageLine(PlacementIssueMessage(issues[1], analysis.m_nEpromSize)),
            " *** Assemble Error: Address below 0 is outside the EPROM.");
  ExpectDiagnostics(analysis,
                    {{2, 0, SEVERITY_ERROR, "Address Exceeds designated EPROM size of 2048."},
                     {3, 0, SEVERITY_ERROR, "Address below 0 is outside the EPROM."}});
}

// An origin of -1 cannot be told from "no origin" in a line's record, so the
// rows would not follow the labels there; the directive is refused instead.
TEST(FirstPassTest, OriginMinusOneIsRefusedAndChangesNothing) {
  for (const std::string value : {"-1", "$FFFFFFFF"}) {
    SCOPED_TRACE(value);
    const std::string directive = "\t.ORG " + value;
    const CAnalysedProgram program("\tnop\n" + directive + "\nlab:\tnop\n\tjmp lab\n");
    const CAnalysis& analysis = program.GetAnalysis();
    ExpectDirectives(analysis, {Refused(DIRECTIVE_ORG, directive,
                                        " *** Error: The address -1 cannot be set.  The address "
                                        "is not changed.")});
    ExpectRows(program, {{0x00, {0x5f}, "\tnop", ""},
                         {0x01, {0x5f}, "lab:\tnop", ""},
                         {0x02, {0x59}, "\tjmp lab", ""}});
    EXPECT_EQ(program.LabelNames(), std::vector<std::string>{"lab"});
    EXPECT_EQ(program.LookupLabel("lab"), 0x01);
    EXPECT_EQ(program.Refs("lab"), (std::vector<CRef>{{2, true, REF_DIRECTPAGE, 0x02}}));
    // The value's word starts in column 7, after the tab and ".ORG ".
    ExpectDiagnostics(analysis, {{2, 6, SEVERITY_ERROR,
                                  "The address -1 cannot be set.  The address is not changed."}});
    EXPECT_EQ(ImageByte(analysis, 0), 0x5f);
    EXPECT_EQ(ImageByte(analysis, 1), 0x5f);
    EXPECT_EQ(ImageByte(analysis, 2), 0x59);
  }
}

}  // namespace
