// The source written for small image sets worked out by hand: placement,
// labels, the notes on bytes that are no instruction, the header.
#include "disassembler/disassembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using namespace epromasm;

// Four image files of `size` bytes each, erased except for the bytes given
// by file offset.
void WriteImages(const std::string& base, size_t size,
                 const std::vector<std::map<size_t, uint8_t>>& bytes) {
  const char* const extensions[] = {".t7", ".p7", ".u7", ".r7"};
  for (size_t file = 0; file < 4; ++file) {
    std::string image(size, '\xFF');
    for (const auto& [offset, byte] : bytes[file]) {
      image[offset] = static_cast<char>(byte);
    }
    test::WriteFile(base + extensions[file], image);
  }
}

struct CResult {
  int m_nExit;
  std::string m_strOut;
  std::string m_strErr;
};

CResult Disassemble(const std::string& base) {
  std::ostringstream out, err;
  const int status = RunDisassembler(base, out, err);
  return {status, out.str(), err.str()};
}

TEST(Disassembler, SmallImageSetWorkedOutByHand) {
  test::CTempDir dir;
  const std::string base = dir.File("chip");
  // 0000: 45 00  ldj to 0005, an instruction: a label
  // 0002: 20 FF  add with a byte; the FF belongs to it
  // 0004: F1     only the carry gives it
  // 0005: 5F     nop
  // 000A: 43 00  ldj to 0003, inside the add: a number
  // 000C: 42 00  ldj back to 0002
  // 000E: 13     inp $3
  // 1000: 4C BA  ldj to ABC, erased: a number
  // 1FFE: E6     sta [i]
  // 1FFF: 4C     an ldj with no room for its second byte
  WriteImages(base, 2048,
              {{{0, 0x45}, {1, 0x20}, {2, 0xF1}, {5, 0x43}, {6, 0x42}, {7, 0x13}},
               {{0, 0x00}, {2, 0x5F}, {5, 0x00}, {6, 0x00}},
               {{0, 0x4C}, {0x7FF, 0xE6}},
               {{0, 0xBA}, {0x7FF, 0x4C}}});
  const CResult result = Disassemble(base);
  EXPECT_EQ(result.m_nExit, DISASSEMBLE_DONE);
  EXPECT_EQ(result.m_strErr, "");
  EXPECT_EQ(result.m_strOut,
            "; Read back from " + base +
                ".t7, .p7, .u7 and .r7, 2048 bytes each:\n"
                "; a program memory of 8192 bytes. Erased cells (FF) are left out.\n"
                "        .ORG $0000\n"
                "        ldj L0005       ; 0000: 45 00\n"
                "L0002:  add #$0FF       ; 0002: 20 FF\n"
                "        .BYTE $F1       ; 0004: F1  not an instruction\n"
                "L0005:  nop             ; 0005: 5F\n"
                "        .ORG $000A\n"
                "        ldj #$003       ; 000A: 43 00\n"
                "        ldj L0002       ; 000C: 42 00\n"
                "        inp $3          ; 000E: 13\n"
                "        .ORG $1000\n"
                "        ldj #$ABC       ; 1000: 4C BA\n"
                "        .ORG $1FFE\n"
                "        sta [i]         ; 1FFE: E6\n"
                "        .BYTE $4C       ; 1FFF: 4C  not an instruction; a two-byte form cut by "
                "the end of memory\n");
}

TEST(Disassembler, LargeImagesSetTheSizeAndUseTheUpperAddresses) {
  test::CTempDir dir;
  const std::string base = dir.File("big");
  // u7 offset 0 is 2000, r7 offset FFF is 3FFF; 20 alone at the very end.
  WriteImages(base, 4096, {{}, {}, {{0, 0xE5}}, {{0xFFF, 0x20}}});
  const CResult result = Disassemble(base);
  EXPECT_EQ(result.m_nExit, DISASSEMBLE_DONE);
  EXPECT_EQ(result.m_strOut,
            "; Read back from " + base +
                ".t7, .p7, .u7 and .r7, 4096 bytes each:\n"
                "; a program memory of 16384 bytes. Erased cells (FF) are left out.\n"
                "        .SIZE 16384\n"
                "        .ORG $2000\n"
                "        wai             ; 2000: E5\n"
                "        .ORG $3FFF\n"
                "        .BYTE $20       ; 3FFF: 20  a two-byte form cut by the end of memory\n");
}

// A .BYTE line starts where its byte lies, so an ldj may load its address
// by the label like any line's.
TEST(Disassembler, ADataByteTakesALabelLikeAnInstruction) {
  std::vector<uint8_t> memory(8192, 0xFF);
  // 0000: 44 00 loads 0004; 0002, 0003: nop; 0004: F6, only the carry gives it.
  const uint8_t bytes[] = {0x44, 0x00, 0x5F, 0x5F, 0xF6};
  std::copy(std::begin(bytes), std::end(bytes), memory.begin());
  EXPECT_EQ(DisassembleMemory(memory, "data"),
            "; Read back from data.t7, .p7, .u7 and .r7, 2048 bytes each:\n"
            "; a program memory of 8192 bytes. Erased cells (FF) are left out.\n"
            "        .ORG $0000\n"
            "        ldj L0004       ; 0000: 44 00\n"
            "        nop             ; 0002: 5F\n"
            "        nop             ; 0003: 5F\n"
            "L0004:  .BYTE $F6       ; 0004: F6  not an instruction\n");
}

TEST(Disassembler, ErasedImagesGiveTheHeaderOnly) {
  const std::vector<uint8_t> memory(8192, 0xFF);
  EXPECT_EQ(DisassembleMemory(memory, "blank"),
            "; Read back from blank.t7, .p7, .u7 and .r7, 2048 bytes each:\n"
            "; a program memory of 8192 bytes. Erased cells (FF) are left out.\n");
}

// A name in the header must neither end its comment line nor make it a
// directive; a long one keeps its end.
TEST(Disassembler, HeaderNamesAreWrittenSafely) {
  std::vector<uint8_t> memory(8192, 0xFF);
  memory[0] = 0x00;
  const std::string text = DisassembleMemory(memory, "a.ORG\nb.SIZE\tc.OR");
  const std::vector<std::string> lines = test::SplitLines(text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "; Read back from a\\x2EORG\\x0Ab\\x2ESIZE\\x09c.OR.t7, .p7, .u7 and .r7, 2048 bytes "
            "each:");
  EXPECT_EQ(lines[2], "        .ORG $0000");
  EXPECT_EQ(lines[3], "        clr             ; 0000: 00");

  const std::string longName = std::string(300, 'x') + "end";
  const std::string header = test::SplitLines(DisassembleMemory(memory, longName))[0];
  EXPECT_LT(header.size(), 255u);
  EXPECT_NE(header.find("xxxend.t7"), std::string::npos);
}

// A stream buffer that takes nothing: every write fails with the errno value it is given, as a
// full disk or a closed pipe fails.
class CFailingBuffer : public std::streambuf {
 public:
  explicit CFailingBuffer(int error) : m_nError(error) {}

 protected:
  int_type overflow(int_type) override {
    errno = m_nError;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = m_nError;
    return 0;
  }

 private:
  int m_nError;
};

TEST(Disassembler, ASourceThatCannotBeWrittenIsAFailure) {
  test::CTempDir dir;
  const std::string base = dir.File("chip");
  WriteImages(base, 2048, {{{0, 0x5F}}, {}, {}, {}});
  struct CWriteCase {
    const char* m_szWhat;
    int m_nError;
    std::string m_strErr;
  };
  const CWriteCase cases[] = {
      {"a full disk", ENOSPC, "epromasm: write error: No space left on device\n"},
      // The reader went away, as `| head` does: the status alone says so.
      {"a closed pipe", EPIPE, ""},
      {"no reason", 0, "epromasm: write error: Input/output error\n"},
  };
  for (const CWriteCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szWhat);
    CFailingBuffer buffer(testCase.m_nError);
    std::ostream out(&buffer);
    std::ostringstream err;
    errno = ENOENT;  // left from before: not the write's reason
    EXPECT_EQ(RunDisassembler(base, out, err), DISASSEMBLE_BAD_INPUT);
    EXPECT_EQ(err.str(), testCase.m_strErr);
  }

  // A stream that is bad before anything is written says no more than that.
  std::ostringstream out, err;
  out.setstate(std::ios::badbit);
  EXPECT_EQ(RunDisassembler(base, out, err), DISASSEMBLE_BAD_INPUT);
  EXPECT_EQ(err.str(), "epromasm: write error: Input/output error\n");
}

}  // namespace
