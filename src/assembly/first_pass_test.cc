// Whole runs that exercise the first pass: the .ORG and .SIZE directives with their
// echoes, and the addresses, origins and line indices that the stored lines receive.
// The command line and its early ends are in tests/command_line_test.cc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

const std::string LISTING_HEADER = " *** Start Of Assembly Listing ***\n";
const std::string LISTING_TRAILER = "\n *** End Of Assembly Listing ***\n";
const std::string IMAGE_SUFFIXES[] = {".t7", ".p7", ".u7", ".r7"};

// Count line, heading and rule of the label report.
std::string ReportHead(int labels) {
  return "\n***  There are " + std::to_string(labels) +
         " parsed labels ****\n\n"
         " Label Number      Label\t\t\tAddress\n"
         "----------------------------------------------\n";
}

void ExpectNoImages(const std::string& source) {
  for (const auto& suffix : IMAGE_SUFFIXES) {
    EXPECT_FALSE(test::FileExists(source + suffix)) << suffix;
  }
}

// ---------------------------------------------------------------------------
// Sources without a stored line: the run ends after the directive echoes, which
// makes them the plainest view of how directive values are read.

struct CEchoCase {
  const char* m_szName;
  std::string m_strSource;
  std::string m_strEchoes;  // the listing after its header
};

const CEchoCase ECHO_CASES[] = {
    {"empty file", "", ""},
    {"org decimal", ".ORG 256\n", ".ORG 256\n *** Set the address to  100 (256)\n"},
    {"org hexadecimal", ".ORG $100\n", ".ORG $100\n *** Set the address to  100 (256)\n"},
    {"org lower-case digits", ".ORG $ff\n", ".ORG $ff\n *** Set the address to   ff (255)\n"},
    {"org one digit", ".ORG 10\n", ".ORG 10\n *** Set the address to    a (10)\n"},
    {"org four digits", ".ORG 4096\n", ".ORG 4096\n *** Set the address to 1000 (4096)\n"},
    {"org wider than four", ".ORG $12345\n",
     ".ORG $12345\n *** Set the address to 12345 (74565)\n"},
    // The value is the word right after the name.
    {"org comment after value", ".ORG $100 ; start of code\n",
     ".ORG $100 ; start of code\n *** Set the address to  100 (256)\n"},
    {"org tab instead of blank", ".ORG\t$100\n",
     ".ORG\t$100\n *** Set the address to  100 (256)\n"},
    {"org trailing blank", ".ORG $100 \n", ".ORG $100 \n *** Set the address to  100 (256)\n"},
    {"org value ends at a semicolon", ".ORG $10;x\n",
     ".ORG $10;x\n *** Set the address to   10 (16)\n"},
    {"org no value", ".ORG\n",
     ".ORG\n *** Error: The .ORG directive has no value.  The address is not changed.\n"},
    {"org only blanks and a comment", ".ORG \t ; none\n",
     ".ORG \t ; none\n *** Error: The .ORG directive has no value.  The address is not changed.\n"},
    {"org tab after last blank", ".ORG \t5\n", ".ORG \t5\n *** Set the address to    5 (5)\n"},
    {"org indented", "   .ORG 32\n", "   .ORG 32\n *** Set the address to   20 (32)\n"},
    {"org decimal with a letter", ".ORG 12abc\n",
     ".ORG 12abc\n"
     " *** Error: The .ORG value \"12abc\" is not a number.  The address is not changed.\n"},
    {"org plus sign", ".ORG +7\n",
     ".ORG +7\n"
     " *** Error: The .ORG value \"+7\" is not a valid expression.  The address is not "
     "changed.\n"},
    {"org negative", ".ORG -2\n", ".ORG -2\n *** Set the address to fffffffe (-2)\n"},
    {"org invalid hex digit", ".ORG $1G\n",
     ".ORG $1G\n"
     " *** Error: The .ORG value \"$1G\" is not a number.  The address is not changed.\n"},
    {"org dollar alone", ".ORG $\n",
     ".ORG $\n"
     " *** Error: The .ORG value \"$\" is not a number.  The address is not changed.\n"},
    // An operator makes the value an expression: minus sixteen.
    {"org minus before dollar", ".ORG -$10\n",
     ".ORG -$10\n"
     " *** Set the address to fffffff0 (-16)\n"},
    // A value must fit in 32 bits; one that does not is refused, never cut.
    {"org nine hexadecimal digits", ".ORG $123456789\n",
     ".ORG $123456789\n"
     " *** Error: The .ORG value \"$123456789\" does not fit in 32 bits.  The address is not "
     "changed.\n"},
    {"org nine digits after a leading zero", ".ORG $100000010\n",
     ".ORG $100000010\n"
     " *** Error: The .ORG value \"$100000010\" does not fit in 32 bits.  The address is not "
     "changed.\n"},
    {"org leading zeros do not count", ".ORG $000000010\n",
     ".ORG $000000010\n *** Set the address to   10 (16)\n"},
    {"org eight hexadecimal digits", ".ORG $7FFFFFFF\n",
     ".ORG $7FFFFFFF\n *** Set the address to 7fffffff (2147483647)\n"},
    {"org decimal too large", ".ORG 99999999999\n",
     ".ORG 99999999999\n"
     " *** Error: The .ORG value \"99999999999\" does not fit in 32 bits.  The address is not "
     "changed.\n"},
    {"org largest decimal", ".ORG 2147483647\n",
     ".ORG 2147483647\n *** Set the address to 7fffffff (2147483647)\n"},
    {"org one beyond the largest decimal", ".ORG 2147483648\n",
     ".ORG 2147483648\n"
     " *** Error: The .ORG value \"2147483648\" does not fit in 32 bits.  The address is not "
     "changed.\n"},
    {"org smallest decimal", ".ORG -2147483648\n",
     ".ORG -2147483648\n *** Set the address to 80000000 (-2147483648)\n"},
    {"org one below the smallest decimal", ".ORG -2147483649\n",
     ".ORG -2147483649\n"
     " *** Error: The .ORG value \"-2147483649\" does not fit in 32 bits.  The address is not "
     "changed.\n"},
    {"size too large", ".SIZE 99999999999\n",
     ".SIZE 99999999999\n"
     " *** Error: The .SIZE value \"99999999999\" does not fit in 32 bits.  The size is not "
     "changed.\n"},
    {"size nine hexadecimal digits", ".SIZE $100004000\n",
     ".SIZE $100004000\n"
     " *** Error: The .SIZE value \"$100004000\" does not fit in 32 bits.  The size is not "
     "changed.\n"},
    {"size leading zeros do not count", ".SIZE $000004000\n",
     ".SIZE $000004000\n *** Set for EPROM size to 4096 bytes.\n"},
    // Text before the name: still a directive, with a warning before its echo.
    {"org with label in front", "START: .ORG $20\n",
     "START: .ORG $20\n *** Warning: The text before .ORG on this line is ignored.\n"
     " *** Set the address to   20 (32)\n"},
    {"comment mentioning org", "nop ; skip the .ORG area\n",
     "nop ; skip the .ORG area\n *** Warning: The text before .ORG on this line is ignored.\n"
     " *** Error: The .ORG value \"area\" is not a number.  The address is not changed.\n"},
    {"both names is an origin", ".SIZE 16384 .ORG 8\n",
     ".SIZE 16384 .ORG 8\n *** Warning: The text before .ORG on this line is ignored.\n"
     " *** Set the address to    8 (8)\n"},
    {"size after an instruction", "clr .SIZE 8192\n",
     "clr .SIZE 8192\n *** Warning: The text before .SIZE on this line is ignored.\n"
     " *** Set for EPROM size to 2048 bytes.\n"},
    {"two origins in a row", ".ORG $20\n.ORG $30\n",
     ".ORG $20\n *** Set the address to   20 (32)\n"
     ".ORG $30\n *** Set the address to   30 (48)\n"},
    {"size decimal 16384", ".SIZE 16384\n",
     ".SIZE 16384\n *** Set for EPROM size to 4096 bytes.\n"},
    {"size hexadecimal 16384", ".SIZE $4000\n",
     ".SIZE $4000\n *** Set for EPROM size to 4096 bytes.\n"},
    {"size decimal 8192", ".SIZE 8192\n", ".SIZE 8192\n *** Set for EPROM size to 2048 bytes.\n"},
    {"size hexadecimal 8192", ".SIZE $2000\n",
     ".SIZE $2000\n *** Set for EPROM size to 2048 bytes.\n"},
    {"size indented", "  .SIZE 16384\n", "  .SIZE 16384\n *** Set for EPROM size to 4096 bytes.\n"},
    {"size unsupported", ".SIZE 4096\n",
     ".SIZE 4096\n *** Error: New EPROM size: 4096, is not supported.  Using default size of 8192 "
     "bytes.\n"},
    {"size trailing blank", ".SIZE 16384 \n",
     ".SIZE 16384 \n *** Set for EPROM size to 4096 bytes.\n"},
    {"size tab instead of blank", ".SIZE\t16384\n",
     ".SIZE\t16384\n *** Set for EPROM size to 4096 bytes.\n"},
    {"size comment after value", ".SIZE 16384 ; big\n",
     ".SIZE 16384 ; big\n *** Set for EPROM size to 4096 bytes.\n"},
    {"size no value", ".SIZE\n",
     ".SIZE\n *** Error: The .SIZE directive has no value.  The size is not changed.\n"},
    {"size not a number", ".SIZE big\n",
     ".SIZE big\n"
     " *** Error: The .SIZE value \"big\" is not a number.  The size is not changed.\n"},
    {"size not a number keeps the size in force", ".SIZE 16384\n.SIZE 4K\n.SIZE 4096\n",
     ".SIZE 16384\n *** Set for EPROM size to 4096 bytes.\n"
     ".SIZE 4K\n"
     " *** Error: The .SIZE value \"4K\" is not a number.  The size is not changed.\n"
     ".SIZE 4096\n *** Error: New EPROM size: 4096, is not supported.  Using default size of "
     "16384 bytes.\n"},
    {"size error names the size in force", ".SIZE 4096\n.SIZE 16384\n.SIZE 4096\n",
     ".SIZE 4096\n *** Error: New EPROM size: 4096, is not supported.  Using default size of 8192 "
     "bytes.\n"
     ".SIZE 16384\n *** Set for EPROM size to 4096 bytes.\n"
     ".SIZE 4096\n *** Error: New EPROM size: 4096, is not supported.  Using default size of "
     "16384 bytes.\n"},
    {"size back to 8192", ".SIZE 16384\n.SIZE 8192\n.SIZE 4096\n",
     ".SIZE 16384\n *** Set for EPROM size to 4096 bytes.\n"
     ".SIZE 8192\n *** Set for EPROM size to 2048 bytes.\n"
     ".SIZE 4096\n *** Error: New EPROM size: 4096, is not supported.  Using default size of 8192 "
     "bytes.\n"},
    {"last line without newline", ".ORG 5", ".ORG 5\n *** Set the address to    5 (5)\n"},
};

TEST(EmptySourceTest, DirectivesAreEchoedAndTheRunEndsEarly) {
  for (const auto& testCase : ECHO_CASES) {
    SCOPED_TRACE(testCase.m_szName);
    test::CTempDir dir;
    test::CAssembly assembly = test::Assemble(dir, testCase.m_strSource);
    EXPECT_EQ(assembly.m_run.m_nExit, 2);
    EXPECT_EQ(assembly.m_run.m_strOut, "The source file is empty.\n");
    EXPECT_EQ(assembly.m_run.m_strErr, "");
    EXPECT_EQ(assembly.m_strListing, LISTING_HEADER + testCase.m_strEchoes);
    ExpectNoImages(assembly.m_strSource);
  }
}

// ---------------------------------------------------------------------------
// Complete runs: what the stored lines are handed

TEST(FirstPassTest, OriginIsTakenByTheNextStoredLine) {
  test::CTempDir dir;
  // The comment line takes the origin; having no code it leaves the address there.
  test::CAssembly assembly = test::Assemble(dir,
                                            ".ORG $100\n"
                                            "; entry\n"
                                            "A: ldj #5\n"
                                            "B: nop\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 0);
  EXPECT_EQ(assembly.m_run.m_strOut, "");
  EXPECT_EQ(assembly.m_strListing, LISTING_HEADER +
                                       ".ORG $100\n"
                                       " *** Set the address to  100 (256)\n"
                                       "0100:       ; entry\n"
                                       "0100: 45 00 A: ldj #5\n"
                                       "0102: 5f    B: nop\n" +
                                       ReportHead(2) +
                                       " 0001           A\t\t\t\t\t000100\n"
                                       " 0002           B\t\t\t\t\t000102\n" +
                                       LISTING_TRAILER);
  // 0x100 and 0x102 are even addresses of the lower half.
  ASSERT_EQ(assembly.m_strT7.size(), 2048u);
  EXPECT_EQ(static_cast<unsigned char>(assembly.m_strT7[0x80]), 0x45);
  EXPECT_EQ(static_cast<unsigned char>(assembly.m_strP7[0x80]), 0x00);
  EXPECT_EQ(static_cast<unsigned char>(assembly.m_strT7[0x81]), 0x5f);
}

TEST(FirstPassTest, LineIndicesCountStoredLinesOnly) {
  test::CTempDir dir;
  // Stored lines 0 to 3; the directives in between take no index, and the
  // .SIZE between .ORG and nop leaves the origin pending.
  test::CAssembly assembly = test::Assemble(dir,
                                            "ldj FWD\n"
                                            ".ORG $10\n"
                                            ".SIZE 8192\n"
                                            "nop\n"
                                            "ldj FWD\n"
                                            "FWD: nop\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 0);
  EXPECT_EQ(assembly.m_run.m_strOut, "");
  // FWD lies at 0x13: ldj gives 0x40 + 3, then 0x10.
  EXPECT_EQ(assembly.m_strListing,
            LISTING_HEADER +
                ".ORG $10\n"
                " *** Set the address to   10 (16)\n"
                ".SIZE 8192\n"
                " *** Set for EPROM size to 2048 bytes.\n"
                "Reassembling forward reference at line number: 0 and address: 000000\n"
                "Reassembling forward reference at line number: 2 and address: 000011\n"
                "0000: 43 10 ldj FWD\n"
                "0010: 5f    nop\n"
                "0011: 43 10 ldj FWD\n"
                "0013: 5f    FWD: nop\n" +
                ReportHead(1) +
                " 0001           FWD\t\t\t\t\t000013\n"
                "\t Forward LDJ Reference At: 000000\n"
                "\t Forward LDJ Reference At: 000011\n" +
                LISTING_TRAILER);
}

TEST(FirstPassTest, LabelAndItsUseAfterAnOriginTakeTheOrigin) {
  test::CTempDir dir;
  // The line after .ORG defines a label that was used before and uses it itself:
  // both the definition and the recorded use lie at 0x40, not at 2.
  test::CAssembly assembly = test::Assemble(dir,
                                            "ldj L\n"
                                            ".ORG $40\n"
                                            "L: ldj L\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 0);
  EXPECT_EQ(assembly.m_run.m_strOut, "");
  EXPECT_EQ(assembly.m_strListing,
            LISTING_HEADER +
                ".ORG $40\n"
                " *** Set the address to   40 (64)\n"
                "Reassembling forward reference at line number: 0 and address: 000000\n"
                "0000: 40 40 ldj L\n"
                "0040: 40 40 L: ldj L\n" +
                ReportHead(1) +
                " 0001           L\t\t\t\t\t000040\n"
                "\t Forward LDJ Reference At: 000000\n"
                "\t Backward LDJ Reference At: 000040\n" +
                LISTING_TRAILER);
}

TEST(FirstPassTest, DirectiveLinesDefineNoLabelAndALastOriginIsUnused) {
  test::CTempDir dir;
  test::CAssembly assembly = test::Assemble(dir,
                                            "START: .ORG $20\n"
                                            ".ORG $30\n"
                                            "nop\n"
                                            ".ORG $100\n");
  // The label in front of the directive is not defined, and is warned of.
  EXPECT_EQ(assembly.m_run.m_nExit, 0);
  EXPECT_EQ(assembly.m_run.m_strOut, "");
  EXPECT_EQ(assembly.m_run.m_strErr,
            assembly.m_strSource +
                ":1:8: warning: The text before .ORG on this line is ignored.\n" +
                assembly.m_strSource + ": 0 error(s) and 1 warning(s); see " +
                assembly.m_strSource + ".out\n");
  EXPECT_EQ(assembly.m_strListing, LISTING_HEADER +
                                       "START: .ORG $20\n"
                                       " *** Warning: The text before .ORG on this line is "
                                       "ignored.\n"
                                       " *** Set the address to   20 (32)\n"
                                       ".ORG $30\n"
                                       " *** Set the address to   30 (48)\n"
                                       ".ORG $100\n"
                                       " *** Set the address to  100 (256)\n"
                                       "0030: 5f    nop\n" +
                                       ReportHead(0) + LISTING_TRAILER);
  ASSERT_EQ(assembly.m_strT7.size(), 2048u);
  EXPECT_EQ(static_cast<unsigned char>(assembly.m_strT7[0x18]), 0x5f);
  EXPECT_EQ(static_cast<unsigned char>(assembly.m_strT7[0x10]), 0xff);
}

TEST(FirstPassTest, LowerCaseOrgIsAStoredLine) {
  test::CTempDir dir;
  test::CAssembly assembly = test::Assemble(dir,
                                            ".SIZE 8192\n"
                                            ".org $100\n"
                                            "nop\n");
  const std::string& source = assembly.m_strSource;
  EXPECT_EQ(assembly.m_strListing, LISTING_HEADER +
                                       ".SIZE 8192\n"
                                       " *** Set for EPROM size to 2048 bytes.\n"
                                       "***Syntax Error: Unknown Mnemonic: .org\n"
                                       "0000:       .org $100\n"
                                       "0000: 5f    nop\n" +
                                       ReportHead(0) + LISTING_TRAILER);
  // The diagnostic names the physical line, the directive line counted.
  EXPECT_EQ(assembly.m_run.m_strErr, source + ":2:1: error: Unknown Mnemonic: .org\n" + source +
                                         ": 1 error(s) and 0 warning(s); see " + source + ".out\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 1);
}

TEST(FirstPassTest, SizeErrorInACompletedRunIsAnError) {
  test::CTempDir dir;
  test::CAssembly assembly = test::Assemble(dir,
                                            "nop\n"
                                            ".SIZE 4096\n");
  const std::string& source = assembly.m_strSource;
  EXPECT_EQ(assembly.m_strListing,
            LISTING_HEADER +
                ".SIZE 4096\n"
                " *** Error: New EPROM size: 4096, is not supported.  Using default size of "
                "8192 bytes.\n"
                "0000: 5f    nop\n" +
                ReportHead(0) + LISTING_TRAILER);
  EXPECT_EQ(assembly.m_run.m_strErr,
            source +
                ":2:7: error: New EPROM size: 4096, is not supported.  Using default size of "
                "8192 bytes.\n" +
                source + ": 1 error(s) and 0 warning(s); see " + source + ".out\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 1);
}

TEST(FirstPassTest, LastAcceptedSizeDirectiveSetsTheImageSize) {
  struct CSizeCase {
    const char* m_szSource;
    size_t m_nFileSize;
    int m_nExit;
  };
  const CSizeCase cases[] = {
      {"nop\n", 2048, 0},
      {"nop\n.SIZE 16384\n", 4096, 0},
      {".SIZE $4000\nnop\n", 4096, 0},
      {".SIZE 16384\n.SIZE 4096\nnop\n", 4096, 1},
      {".SIZE 16384\nnop\n.SIZE 8192\n", 2048, 0},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.m_szSource);
    test::CTempDir dir;
    test::CAssembly assembly = test::Assemble(dir, testCase.m_szSource);
    EXPECT_EQ(assembly.m_run.m_nExit, testCase.m_nExit);
    EXPECT_EQ(assembly.m_strT7.size(), testCase.m_nFileSize);
    EXPECT_EQ(assembly.m_strP7.size(), testCase.m_nFileSize);
    EXPECT_EQ(assembly.m_strU7.size(), testCase.m_nFileSize);
    EXPECT_EQ(assembly.m_strR7.size(), testCase.m_nFileSize);
    EXPECT_EQ(static_cast<unsigned char>(assembly.m_strT7.at(0)), 0x5f);
  }
}

TEST(FirstPassTest, AddressesWrapAtTheTopOfTheSignedRange) {
  test::CTempDir dir;
  test::CAssembly assembly = test::Assemble(dir,
                                            ".ORG 2147483647\n"
                                            "nop\n"
                                            "nop\n");
  const std::string& source = assembly.m_strSource;
  EXPECT_EQ(assembly.m_strListing,
            LISTING_HEADER +
                ".ORG 2147483647\n"
                " *** Set the address to 7fffffff (2147483647)\n"
                "7fffffff:  *** Assemble Error: Address Exceeds designated EPROM size of 2048.\n"
                "5f    nop\n"
                "80000000:  *** Assemble Error: Address below 0 is outside the EPROM.\n"
                "5f    nop\n" +
                ReportHead(0) + LISTING_TRAILER);
  EXPECT_EQ(assembly.m_run.m_strErr,
            source + ":2:1: error: Address Exceeds designated EPROM size of 2048.\n" + source +
                ":3:1: error: Address below 0 is outside the EPROM.\n" + source +
                ": 2 error(s) and 0 warning(s); see " + source + ".out\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 1);
}

// An origin of -1 cannot be told from "no origin" in a line's record, so the
// rows would not follow the labels there; the directive is refused instead.
TEST(FirstPassTest, OriginMinusOneIsRefusedAndChangesNothing) {
  for (const std::string value : {"-1", "$FFFFFFFF"}) {
    SCOPED_TRACE(value);
    test::CTempDir dir;
    const std::string directive = "\t.ORG " + value;
    const auto run = test::Assemble(dir, "\tnop\n" + directive + "\nlab:\tnop\n\tjmp lab\n");
    const std::string error =
        " *** Error: The address -1 cannot be set.  The address is not changed.";
    EXPECT_EQ(run.m_strListing, LISTING_HEADER + directive + "\n" + error +
                                    "\n"
                                    "0000: 5f    \tnop\n"
                                    "0001: 5f    lab:\tnop\n"
                                    "0002: 59    \tjmp lab\n" +
                                    ReportHead(1) +
                                    " 0001           lab\t\t\t\t\t000001\n"
                                    "\t Backward DirectPage Reference At: 000002\n" +
                                    LISTING_TRAILER);
    // The value's word starts in column 7, after the tab and ".ORG ".
    EXPECT_EQ(run.m_run.m_strErr, run.m_strSource +
                                      ":2:7: error: The address -1 cannot be set.  The address "
                                      "is not changed.\n" +
                                      run.m_strSource + ": 1 error(s) and 0 warning(s); see " +
                                      run.m_strSource + ".out\n");
    EXPECT_EQ(run.m_run.m_nExit, 1);
    EXPECT_EQ(run.m_strT7.substr(0, 2), "\x5f\x59");
    EXPECT_EQ(run.m_strP7.substr(0, 1), "\x5f");
  }
}

}  // namespace
