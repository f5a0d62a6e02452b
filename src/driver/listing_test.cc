// The listing writer in memory: a small program's whole listing, worked out
// from the listing's layout, through the rows composed in place and through
// the rows written piece by piece; and a file and a string of the same
// listing for a longer program, byte for byte.
#include "driver/listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assembly/analysis.h"
#include "driver/output_file.h"
#include "driver/string_sink.h"
#include "test_util.h"

namespace {

using epromasm::Analyse;
using epromasm::CAnalysis;
using epromasm::COutputFile;
using epromasm::CStringSink;
using epromasm::ListingExtent;

// A file opened as the run opens one: created or emptied, its descriptor
// handed to the output file.
bool OpenFile(COutputFile& file, const std::string& name,
              size_t buffer = COutputFile::DEFAULT_BUFFER) {
  return file.OpenDescriptor(open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666),
                             buffer);
}

// Stored lines from 0, with their addresses:
//  0 0000  the comment
//  1 0000  start: clr                 00
//  2 0001  ldj next (forward)         46 00 (next is 0006)
//  3 0003  add #$1F                   20 1f
//  4 0005  sub #0                     30, with a warning
//  5 0006  next: .BYTE 3 bytes        10 20 | 30
//  6 0009  nop                        5f
//  7 000a  ldj start (backward)       40 00
//  8 1ffe  .BYTE 1,2,3                01 02 | 03 at 2000, beyond the 8192 bytes
//  9 0003  .BYTE $AA,$BB              aa bb over the two bytes of add #$1F
const char* const SOURCE =
    "; listing rows\n"
    "\t.SIZE\t8192\n"
    "start:\tclr\n"
    "\tldj\tnext\n"
    "\tadd\t#$1F\n"
    "\tsub\t#0\n"
    "next:\t.BYTE\t$10,$20,$30\n"
    "\tnop\n"
    "\tldj\tstart\n"
    "\t.ORG\t$1FFE\n"
    "\t.BYTE\t1,2,3\n"
    "\t.ORG\t3\n"
    "\t.BYTE\t$AA,$BB\n";

const char* const HEADER_AND_DIRECTIVES =
    " *** Start Of Assembly Listing ***\n"
    "\t.SIZE\t8192\n"
    " *** Set for EPROM size to 2048 bytes.\n"
    "\t.ORG\t$1FFE\n"
    " *** Set the address to 1ffe (8190)\n"
    "\t.ORG\t3\n"
    " *** Set the address to    3 (3)\n";

const char* const NOTES_ROWS_AND_REPORT =
    "Reassembling forward reference at line number: 2 and address: 000001\n"
    "0000:       ; listing rows\n"
    "0000: 00    start:\tclr\n"
    "0001: 46 00 \tldj\tnext\n"
    "0003: 20 1f \tadd\t#$1F\n"
    "***Warning: The Immediate argument 0 is encoded as the one byte $30, the first byte of the "
    "two-byte form; write #$00 for the two-byte form.\n"
    "0005: 30    \tsub\t#0\n"
    "0006: 10 20 next:\t.BYTE\t$10,$20,$30\n"
    "0008: 30    \n"
    "0009: 5f    \tnop\n"
    "000a: 40 00 \tldj\tstart\n"
    "1ffe: 01 02 \t.BYTE\t1,2,3\n"
    "2000:  *** Assemble Error: Address Exceeds designated EPROM size of 2048.\n"
    "03    \n"
    "0003:  *** Assemble Warning: Address 0003 is written a second time; the later byte "
    "replaces the earlier one.\n"
    " *** Assemble Warning: Address 0004 is written a second time; the later byte replaces the "
    "earlier one.\n"
    "aa bb \t.BYTE\t$AA,$BB\n"
    "\n"
    "***  There are 2 parsed labels ****\n"
    "\n"
    " Label Number      Label\t\t\tAddress\n"
    "----------------------------------------------\n"
    " 0001           start\t\t\t\t\t000000\n"
    "\t Backward LDJ Reference At: 00000a\n"
    " 0002           next\t\t\t\t\t000006\n"
    "\t Forward LDJ Reference At: 000001\n"
    "\n"
    " *** End Of Assembly Listing ***\n";

std::string Listing(const CAnalysis& analysis, CStringSink sink, ListingExtent extent) {
  epromasm::WriteListing(sink, analysis, extent);
  return sink.TakeText();
}

// A sink that refuses every claim sends each row and each composed line
// down the path a full file buffer takes: the same text must come out.
TEST(Listing, BothRowPathsWriteTheLayout) {
  const CAnalysis analysis = Analyse(SOURCE);
  const std::string whole = std::string(HEADER_AND_DIRECTIVES) + NOTES_ROWS_AND_REPORT;
  EXPECT_EQ(Listing(analysis, CStringSink(), ListingExtent::LISTING_WHOLE), whole);
  EXPECT_EQ(Listing(analysis, CStringSink(0), ListingExtent::LISTING_WHOLE), whole);
  EXPECT_EQ(Listing(analysis, CStringSink(), ListingExtent::LISTING_DIRECTIVES),
            HEADER_AND_DIRECTIVES);
}

// A few thousand lines of every kind: labels used before and after their
// definition, tables of several rows, bytes placed twice and beyond the
// EPROM, messages, lines longer than the smallest file buffer.
std::string GeneratedSource() {
  std::string source = "\t.SIZE\t8192\n";
  for (int i = 0; i < 4000; ++i) {
    const std::string label = "L" + std::to_string(i / 8);
    switch (i % 8) {
      case 0:
        source += label + ":\tnop ; the start of block " + std::to_string(i / 8) + "\n";
        break;
      case 1:
        source += "\tldj\tL" + std::to_string(i / 8 + 1) + "\n";  // defined further down
        break;
      case 2:
        source += "\tldj\t" + label + "\n";
        break;
      case 3:
        source += "\t.BYTE\t1,2," + std::to_string(i % 256) + ",4,5\n";
        break;
      case 4:
        source += "; " + std::string(static_cast<size_t>(40 + i % 90), '-') + "\n";
        break;
      case 5:
        source += i % 3 == 0 ? "\tfoo\n" : "\tadd\t#$1F ; two bytes\n";
        break;
      case 6:
        source += "\tinp\t" + std::to_string(i % 16) + "\n";
        break;
      default:
        // Back over what was placed, and once past the end.
        if (i % 400 == 7) {
          source += i == 1607 ? "\t.ORG\t$1FF0\n" : "\t.ORG\t" + std::to_string(i) + "\n";
        } else {
          // A label with more uses than one claim of the buffer writes.
          source += i % 3 != 0 ? "\tldj\tL0\n" : "\tclr\n";
        }
        break;
    }
  }
  return source;
}

// Empty when the texts are the same; else the line where they part, from
// each: these listings are too long to print whole.
std::string Difference(const std::string& actual, const std::string& expected) {
  if (actual == expected) {
    return "";
  }
  const size_t at = static_cast<size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
      actual.begin());
  const auto lineAt = [at](const std::string& text) {
    const size_t before = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const size_t from = before == std::string::npos ? 0 : before + 1;
    return text.substr(from, text.find('\n', at) - from);
  };
  return "at byte " + std::to_string(at) + ": \"" + lineAt(actual) + "\" where \"" +
         lineAt(expected) + "\" was expected";
}

TEST(Listing, AFileAndAStringHoldTheSameBytes) {
  const CAnalysis analysis = Analyse(GeneratedSource());
  ASSERT_GT(analysis.m_image.m_issues.size(), 0u);
  ASSERT_GT(analysis.m_notes.size(), 0u);
  ASSERT_GT(analysis.m_labels.GetRefs(analysis.m_labels.ElementAt(0)).size(), 300u);
  const std::string text = Listing(analysis, CStringSink(), ListingExtent::LISTING_WHOLE);
  EXPECT_EQ(Difference(Listing(analysis, CStringSink(0), ListingExtent::LISTING_WHOLE), text), "");
  // The smallest buffer a file takes, and the usual one.
  for (const size_t buffer : {size_t{64}, COutputFile::DEFAULT_BUFFER}) {
    SCOPED_TRACE(buffer);
    test::CTempDir dir;
    COutputFile file;
    ASSERT_TRUE(OpenFile(file, dir.File("listing"), buffer));
    epromasm::WriteListing(file, analysis, ListingExtent::LISTING_WHOLE);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(Difference(test::ReadFile(dir.File("listing")), text), "");
  }
}

}  // namespace
