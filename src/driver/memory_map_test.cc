// The memory map's checksums against values worked out independently, its
// runs of placed addresses, and its whole text for a small image.
#include "driver/memory_map.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "assembly/analysis.h"
#include "assembly/placement.h"

namespace {

using epromasm::CMapInput;
using epromasm::CPlacedRun;

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

struct CChecksumCase {
  const char* m_szName;
  std::vector<uint8_t> m_byBytes;
  uint32_t m_nCrc;
  uint16_t m_nSum;
};

TEST(MemoryMapChecksum, CrcAndSumOfKnownBytes) {
  const CChecksumCase cases[] = {
      {"nothing", {}, 0x00000000u, 0x0000},
      // The check value of the CRC-32 that zlib computes.
      {"123456789", Bytes("123456789"), 0xCBF43926u, 0x01DD},
      {"one zero byte", {0x00}, 0xD202EF8Du, 0x0000},
      {"four erased bytes", {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, 0x03FC},
      // 258 * 255 = 65790, which is 254 past 65536.
      {"sum wraps at 16 bits", std::vector<uint8_t>(258, 0xFF), 0xAB6DC091u, 0x00FE},
  };
  for (const CChecksumCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szName);
    EXPECT_EQ(epromasm::Crc32(testCase.m_byBytes), testCase.m_nCrc);
    EXPECT_EQ(epromasm::ByteSum16(testCase.m_byBytes), testCase.m_nSum);
  }
}

struct CRunCase {
  const char* m_szName;
  std::vector<int32_t> m_nOwners;
  std::vector<CPlacedRun> m_runs;
};

TEST(MemoryMapRuns, ConsecutivePlacedAddressesFormOneRun) {
  const CRunCase cases[] = {
      {"nothing placed", {0, 0, 0}, {}},
      {"one byte", {0, 7, 0}, {{1, 1, 7, 7}}},
      {"a run at each end", {3, 3, 4, 0, 0, 9}, {{0, 2, 3, 4}, {5, 5, 9, 9}}},
      // A later origin overwrote the middle: the lines are the lowest and
      // the highest, not the first and the last address's.
      {"overlapping origins", {0, 5, 12, 6, 0}, {{1, 3, 5, 12}}},
  };
  for (const CRunCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szName);
    const std::vector<CPlacedRun> runs = epromasm::FindPlacedRuns(testCase.m_nOwners);
    ASSERT_EQ(runs.size(), testCase.m_runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].m_nFirstAddress, testCase.m_runs[i].m_nFirstAddress) << "run " << i;
      EXPECT_EQ(runs[i].m_nLastAddress, testCase.m_runs[i].m_nLastAddress) << "run " << i;
      EXPECT_EQ(runs[i].m_nFirstLine, testCase.m_runs[i].m_nFirstLine) << "run " << i;
      EXPECT_EQ(runs[i].m_nLastLine, testCase.m_runs[i].m_nLastLine) << "run " << i;
    }
  }
}

// A .BYTE table's bytes belong to its line like an instruction's: every one
// is counted where it lies, a later line's replace it, and the runs cross
// the halves of the memory.
TEST(MemoryMapRuns, TableBytesAreOwnedByTheirLine) {
  const epromasm::CAnalysis analysis = epromasm::Analyse(
      "; tables\n"               // 1
      "\tnop\n"                  // 2: 0x0000
      "tbl:\t.BYTE 1,2,3,4,5\n"  // 3: 0x0001 to 0x0005
      "\t.ORG $0003\n"           // 4
      "\t.BYTE $A,$B,$C\n"       // 5: 0x0003 to 0x0005, over the table
      "\t.ORG $0FFE\n"           // 6
      "\t.BYTE 1,2,3,4\n");      // 7: 0x0FFE to 0x1001
  const std::vector<int32_t> owners = epromasm::OwnerLines(analysis);
  ASSERT_EQ(owners.size(), 8192u);
  const int32_t expected[] = {2, 3, 3, 5, 5, 5, 0};
  for (size_t address = 0; address < std::size(expected); ++address) {
    EXPECT_EQ(owners[address], expected[address]) << "address " << address;
  }
  EXPECT_EQ(std::vector<uint8_t>(analysis.m_image.m_byBytes.begin(),
                                 analysis.m_image.m_byBytes.begin() + 7),
            (std::vector<uint8_t>{0x5F, 1, 2, 0x0A, 0x0B, 0x0C, 0xFF}));
  const std::vector<CPlacedRun> runs = epromasm::FindPlacedRuns(owners);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].m_nFirstAddress, 0);
  EXPECT_EQ(runs[0].m_nLastAddress, 5);
  EXPECT_EQ(runs[0].m_nFirstLine, 2);
  EXPECT_EQ(runs[0].m_nLastLine, 5);
  EXPECT_EQ(runs[1].m_nFirstAddress, 0xFFE);
  EXPECT_EQ(runs[1].m_nLastAddress, 0x1001);
  EXPECT_EQ(runs[1].m_nFirstLine, 7);
  EXPECT_EQ(runs[1].m_nLastLine, 7);
  // The three bytes written twice are warned of, each at its address.
  ASSERT_EQ(analysis.m_image.m_issues.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(analysis.m_image.m_issues[i].m_nAddress, static_cast<int32_t>(3 + i));
    EXPECT_EQ(analysis.m_image.m_issues[i].m_eProblem,
              epromasm::PlacementProblem::PLACE_WRITTEN_TWICE);
  }
}

// The image of
//   1  clr         00 at 0x0000
//   2  add #$1F    20 1f at 0x0001
//   3  .ORG $1000
//   4  nop         5f at 0x1000
// in an 8192-byte EPROM; every other byte is erased (0xFF).
CMapInput SmallImage() {
  CMapInput input;
  input.m_nEpromSize = 8192;
  input.m_strFileNames = {"prog.asm.t7", "prog.asm.p7", "prog.asm.u7", "prog.asm.r7"};
  for (auto& file : input.m_byFiles) {
    file.assign(2048, 0xFF);
  }
  input.m_byFiles[0][0] = 0x00;  // address 0
  input.m_byFiles[0][1] = 0x1F;  // address 2
  input.m_byFiles[1][0] = 0x20;  // address 1
  input.m_byFiles[2][0] = 0x5F;  // address 0x1000
  input.m_nOwnerLines.assign(8192, 0);
  input.m_nOwnerLines[0] = 1;
  input.m_nOwnerLines[1] = 2;
  input.m_nOwnerLines[2] = 2;
  input.m_nOwnerLines[0x1000] = 4;
  return input;
}

TEST(MemoryMapText, SmallImage) {
  // Sums: .t7 holds 0x00, 0x1F and 2046 bytes 0xFF: 31 + 521730 = 521761,
  // 0xF621 modulo 65536; .p7 0x20 + 2047 * 0xFF = 0xF721; .u7 0x5F + 2047 *
  // 0xFF = 0xF760; .r7 2048 * 0xFF = 0xF800. The CRCs are zlib's of the
  // same bytes.
  EXPECT_EQ(epromasm::FormatMemoryMap(SmallImage()),
            "Memory map: EPROM size 8192, 2048 bytes in each file\n"
            "File         Holds           Placed  Free  Sum16  CRC-32\n"
            "prog.asm.t7  even 0000-0ffe       2  2046  f621   e45e298d\n"
            "prog.asm.p7  odd  0001-0fff       1  2047  f721   3abbd4ad\n"
            "prog.asm.u7  even 1000-1ffe       1  2047  f760   77f98328\n"
            "prog.asm.r7  odd  1001-1fff       0  2048  f800   3f55d17f\n"
            "\n"
            "Run  First  Last  Size  First line  Last line\n"
            "  1  0000   0002     3           1          2\n"
            "  2  1000   1000     1           4          4\n");
}

// Names as long as a deep output folder gives: every row is whole, out to the CRC-32 column,
// and the columns stay aligned under the widened name column.
TEST(MemoryMapText, LongPathsKeepWholeRows) {
  CMapInput input = SmallImage();
  const std::string folder = std::string(188, 'd') + "/";  // 189 + "prog.asm.t7" = 200
  const char* const extensions[] = {".t7", ".p7", ".u7", ".r7"};
  for (size_t file = 0; file < 4; ++file) {
    input.m_strFileNames[file] = folder + "prog.asm" + extensions[file];
    ASSERT_EQ(input.m_strFileNames[file].size(), 200u);
  }
  std::string expected = "Memory map: EPROM size 8192, 2048 bytes in each file\n";
  expected +=
      "File" + std::string(200 - 4, ' ') + "  Holds           Placed  Free  Sum16  CRC-32\n";
  expected += folder + "prog.asm.t7  even 0000-0ffe       2  2046  f621   e45e298d\n";
  expected += folder + "prog.asm.p7  odd  0001-0fff       1  2047  f721   3abbd4ad\n";
  expected += folder + "prog.asm.u7  even 1000-1ffe       1  2047  f760   77f98328\n";
  expected += folder + "prog.asm.r7  odd  1001-1fff       0  2048  f800   3f55d17f\n";
  expected +=
      "\n"
      "Run  First  Last  Size  First line  Last line\n"
      "  1  0000   0002     3           1          2\n"
      "  2  1000   1000     1           4          4\n";
  EXPECT_EQ(epromasm::FormatMemoryMap(input), expected);
}

TEST(MemoryMapText, LargeEpromAndNothingPlaced) {
  CMapInput input;
  input.m_nEpromSize = 16384;
  input.m_strFileNames = {"a.t7", "a.p7", "a.u7", "a.r7"};
  for (auto& file : input.m_byFiles) {
    file.assign(4096, 0xFF);
  }
  input.m_nOwnerLines.assign(16384, 0);
  // 4096 * 0xFF = 1044480 = 15 * 65536 + 61440 (0xF000). The name column is
  // as wide as "File".
  EXPECT_EQ(epromasm::FormatMemoryMap(input),
            "Memory map: EPROM size 16384, 4096 bytes in each file\n"
            "File  Holds           Placed  Free  Sum16  CRC-32\n"
            "a.t7  even 0000-1ffe       0  4096  f000   f154670a\n"
            "a.p7  odd  0001-1fff       0  4096  f000   f154670a\n"
            "a.u7  even 2000-3ffe       0  4096  f000   f154670a\n"
            "a.r7  odd  2001-3fff       0  4096  f000   f154670a\n"
            "\n"
            "No line placed a byte.\n");
}

}  // namespace
