// Whole runs that show how the source is cut into lines: line ends, carriage
// returns, long physical lines, NUL bytes, empty lines and a byte-order mark,
// as they appear in the listing rows.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

using namespace std::string_literals;

const std::string LISTING_HEADER = " *** Start Of Assembly Listing ***\n";
const std::string LISTING_NO_LABELS =
    "\n***  There are 0 parsed labels ****\n\n"
    " Label Number      Label\t\t\tAddress\n"
    "----------------------------------------------\n"
    "\n *** End Of Assembly Listing ***\n";

// A comment-only line of exactly `length` characters; it has no code, so its row
// shows the text alone.
std::string CommentOfLength(size_t length, char fill = 'c') {
  return "; " + std::string(length - 2, fill);
}

struct CReadCase {
  const char* m_szName;
  std::string m_strSource;
  std::string m_strRows;  // the listing rows, every one without labels or errors
};

std::vector<CReadCase> ReadCases() {
  const std::string comment255 = CommentOfLength(255);
  return {
      {"last line without newline", "nop\nclr", "0000: 5f    nop\n0001: 00    clr\n"},
      {"crlf line ends", "nop\r\nclr\r\n", "0000: 5f    nop\n0001: 00    clr\n"},
      {"carriage return at end of file", "nop\r\nclr\r", "0000: 5f    nop\n0001: 00    clr\n"},
      {"carriage return inside a line stays", "; a\rb\nnop\n",
       "0000:       ; a\rb\n0000: 5f    nop\n"},
      {"only one carriage return belongs to the line end", "; x\r\r\nnop\n",
       "0000:       ; x\r\n0000: 5f    nop\n"},
      {"carriage returns alone end no line", "; a\rnop\rclr\n", "0000:       ; a\rnop\rclr\n"},
      {"empty lines are stored", "\nnop\n\n",
       "0000:       \n"
       "0000: 5f    nop\n"
       "0001:       \n"},
      {"empty crlf line", "\r\nnop\n", "0000:       \n0000: 5f    nop\n"},
      {"a single newline", "\n", "0000:       \n"},
      {"line of exactly 255 characters", comment255 + "\nnop\n",
       "0000:       " + comment255 + "\n0000: 5f    nop\n"},
      {"line of 255 characters then crlf", comment255 + "\r\nnop\n",
       "0000:       " + comment255 + "\n0000: 5f    nop\n"},
      // A line is read whole, however long: no part of it becomes a line
      // of its own, and the listing echoes all of it.
      {"line of 256 characters", comment255 + "X\nnop\n",
       "0000:       " + comment255 + "X\n0000: 5f    nop\n"},
      {"the rest of a long line stays in it",
       comment255 + "\tnop\tclr\t" + std::string(300, 'z') + "\nclr\n",
       "0000:       " + comment255 + "\tnop\tclr\t" + std::string(300, 'z') +
           "\n0000: 00    clr\n"},
      {"long line with crlf", comment255 + std::string(100, 'y') + "\r\nnop\r\n",
       "0000:       " + comment255 + std::string(100, 'y') + "\n0000: 5f    nop\n"},
      {"long last line without newline", "nop\n" + comment255 + "\tnop",
       "0000: 5f    nop\n0001:       " + comment255 + "\tnop\n"},
      {"an instruction after a hundred thousand blanks", std::string(100000, ' ') + "nop\n",
       "0000: 5f    " + std::string(100000, ' ') + "nop\n"},
      {"nul bytes are kept", "; a\0b\nnop\n"s, "0000:       ; a\0b\n0000: 5f    nop\n"s},
      {"nul bytes in a long line", "; \0"s + std::string(300, 'n') + "\nnop\n",
       "0000:       ; \0"s + std::string(300, 'n') + "\n0000: 5f    nop\n"},
      // The byte-order mark some editors save is not part of line 1.
      {"byte-order mark", "\xEF\xBB\xBFnop\n", "0000: 5f    nop\n"},
  };
}

TEST(SourceReaderTest, PhysicalLinesBecomeListingRows) {
  for (const auto& testCase : ReadCases()) {
    SCOPED_TRACE(testCase.m_szName);
    test::CTempDir dir;
    test::CAssembly assembly = test::Assemble(dir, testCase.m_strSource);
    EXPECT_EQ(assembly.m_run.m_nExit, 0);
    EXPECT_EQ(assembly.m_run.m_strOut, "");
    EXPECT_EQ(assembly.m_run.m_strErr, "");
    EXPECT_EQ(assembly.m_strListing, LISTING_HEADER + testCase.m_strRows + LISTING_NO_LABELS);
    EXPECT_EQ(assembly.m_strT7.size(), 2048u);
  }
}

TEST(SourceReaderTest, DirectivesWithCrlfLineEndsReadTheirValues) {
  test::CTempDir dir;
  test::CAssembly assembly = test::Assemble(dir, ".SIZE 16384\r\n.ORG $100\r\nnop\r\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 0);
  EXPECT_EQ(assembly.m_run.m_strOut, "");
  EXPECT_EQ(assembly.m_strListing, LISTING_HEADER +
                                       ".SIZE 16384\n"
                                       " *** Set for EPROM size to 4096 bytes.\n"
                                       ".ORG $100\n"
                                       " *** Set the address to  100 (256)\n"
                                       "0100: 5f    nop\n" +
                                       LISTING_NO_LABELS);
  EXPECT_EQ(assembly.m_strT7.size(), 4096u);
}

TEST(SourceReaderTest, NulInADirectiveIsPartOfItsValue) {
  test::CTempDir dir;
  // "$10" followed by a NUL is no number, so the address stays 0; the echo
  // and the message carry the NUL.
  test::CAssembly assembly = test::Assemble(dir, ".ORG $10\0\nnop\n"s);
  EXPECT_EQ(assembly.m_run.m_nExit, 1);
  EXPECT_EQ(assembly.m_strListing, LISTING_HEADER +
                                       ".ORG $10\0\n"s
                                       " *** Error: The .ORG value \"$10\0\" is not a number.  "s
                                       "The address is not changed.\n"
                                       "0000: 5f    nop\n" +
                                       LISTING_NO_LABELS);
}

TEST(SourceReaderTest, SourceOfBlankLinesIsNotEmpty) {
  test::CTempDir dir;
  test::CAssembly assembly = test::Assemble(dir, "  \n\t\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 0);
  EXPECT_EQ(assembly.m_run.m_strOut, "");
  EXPECT_EQ(assembly.m_strListing, LISTING_HEADER +
                                       "0000:         \n"
                                       "0000:       \t\n" +
                                       LISTING_NO_LABELS);
  // Nothing is placed; the image stays erased.
  EXPECT_EQ(assembly.m_strT7, std::string(2048, '\xff'));
  EXPECT_EQ(assembly.m_strR7, std::string(2048, '\xff'));
}

TEST(SourceReaderTest, LineNumbersAndIndicesAfterSkippedAndEmptyLines) {
  test::CTempDir dir;
  const std::string longLine = CommentOfLength(300);
  // Physical lines 1 to 6; stored lines 0, 1, 2 (ldj), 3 (bad), 4 (F). The
  // long line 1 is one line, so "bad" is physical line 5.
  test::CAssembly assembly = test::Assemble(dir, longLine +
                                                     "\r\n"
                                                     "\r\n"
                                                     ".ORG $10\r\n"
                                                     "ldj F\r\n"
                                                     "bad\r\n"
                                                     "F: nop\r\n");
  const std::string& source = assembly.m_strSource;
  EXPECT_EQ(assembly.m_strListing,
            LISTING_HEADER +
                ".ORG $10\n"
                " *** Set the address to   10 (16)\n"
                "Reassembling forward reference at line number: 2 and address: 000010\n"
                "0000:       " +
                longLine +
                "\n"
                "0000:       \n"
                "0010: 42 10 ldj F\n"
                "***Syntax Error: Unknown Mnemonic: bad\n"
                "0012:       bad\n"
                "0012: 5f    F: nop\n"
                "\n***  There are 1 parsed labels ****\n\n"
                " Label Number      Label\t\t\tAddress\n"
                "----------------------------------------------\n"
                " 0001           F\t\t\t\t\t000012\n"
                "\t Forward LDJ Reference At: 000010\n"
                "\n *** End Of Assembly Listing ***\n");
  EXPECT_EQ(assembly.m_run.m_strErr, source + ":5:1: error: Unknown Mnemonic: bad\n" + source +
                                         ": 1 error(s) and 0 warning(s); see " + source + ".out\n");
  EXPECT_EQ(assembly.m_run.m_nExit, 1);
}

}  // namespace
