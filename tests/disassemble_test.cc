// The disassembler's promise on whole runs: images read back into a source,
// and that source assembled again, give the same four files byte for byte,
// with no error and no warning; the bytes that no instruction gives (a byte
// that is no instruction, a two-byte form cut by the end of memory) are
// .BYTE lines, whose note says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "disassembler/disassembler.h"
#include "driver/run.h"
#include "test_util.h"

namespace {

const char* const EXTENSIONS[] = {".t7", ".p7", ".u7", ".r7"};

std::string ImagesOf(const std::string& base) {
  std::string images;
  for (const char* extension : EXTENSIONS) {
    images += test::ReadFile(base + extension) + "|";
  }
  return images;
}

// The note a line's comment ends with, when it has one.
bool HasNote(const std::string& line) {
  return line.find("  not an instruction") != std::string::npos ||
         line.find("  a two-byte form cut by the end of memory") != std::string::npos;
}

// The mnemonic field of a written line: after the label field, which is
// blank or a label of the disassembler's.
std::string MnemonicOf(const std::string& line) {
  const size_t start = line.find_first_not_of(' ', line.front() == 'L' ? line.find(':') + 1 : 0);
  return start == std::string::npos ? "" : line.substr(start, line.find(' ', start) - start);
}

// Disassembles the images of `base`, assembles the source in `dir` and
// compares the images.
void ExpectRoundTrip(const test::CTempDir& dir, const std::string& base) {
  std::ostringstream out, err;
  ASSERT_EQ(epromasm::RunDisassembler(base, out, err), epromasm::DISASSEMBLE_DONE);
  EXPECT_EQ(err.str(), "");
  const std::string source = out.str();
  const test::CAssembly again = test::Assemble(dir, source, "back.asm");
  EXPECT_EQ(again.m_run.m_nExit, epromasm::RUN_CLEAN);
  EXPECT_EQ(again.m_run.m_strOut, "");
  EXPECT_EQ(again.m_strListing.find("Error"), std::string::npos);
  EXPECT_TRUE(ImagesOf(base) == ImagesOf(again.m_strSource)) << "the images differ";

  EXPECT_EQ(again.m_run.m_strErr, "") << "a diagnostic on the source read back";
  // A .BYTE line is written exactly where a note says why.
  for (const std::string& line : test::SplitLines(source)) {
    if (line.empty() || line.front() == ';') {
      continue;
    }
    EXPECT_EQ(MnemonicOf(line) == ".BYTE", HasNote(line)) << line;
  }
}

class CFixtureRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(CFixtureRoundTrip, ImagesOfTheSourceComeBack) {
  test::CTempDir dir;
  const std::string text = test::ReadFile(std::string(EPROMASM_SOURCE_DIR) + "/" + GetParam());
  ASSERT_FALSE(text.empty());
  const test::CAssembly first = test::Assemble(dir, text, "first.asm");
  ASSERT_EQ(first.m_strT7.size(), first.m_strR7.size());
  ExpectRoundTrip(dir, first.m_strSource);
}

std::vector<std::string> Fixtures() {
  std::vector<std::string> names = {"examples/demo.asm"};
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(EPROMASM_SOURCE_DIR) + "/tests/e2e")) {
    if (entry.path().extension() == ".asm") {
      names.push_back("tests/e2e/" + entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Sources, CFixtureRoundTrip, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return std::filesystem::path(param.param).stem().string();
                         });

// Writes a program memory as the four files the assembler would.
void WriteMemory(const std::string& base, const std::vector<uint8_t>& memory) {
  const size_t half = memory.size() / 2;
  std::vector<std::string> files(4, std::string(memory.size() / 4, '\0'));
  for (size_t address = 0; address < memory.size(); ++address) {
    const size_t file = (address >= half ? 2 : 0) + address % 2;
    files[file][(address % half) / 2] = static_cast<char>(memory[address]);
  }
  for (size_t file = 0; file < 4; ++file) {
    test::WriteFile(base + EXTENSIONS[file], files[file]);
  }
}

// Erased runs, runs of any bytes, the bytes that need the carry, ldj pairs,
// and a byte that would start a pair in the very last cell.
std::vector<uint8_t> RandomMemory(std::mt19937& random, size_t size) {
  std::vector<uint8_t> memory(size, 0xFF);
  const std::vector<uint8_t> carried = {0x41, 0x4F, 0xF1, 0xF6, 0xF8, 0xFE};
  auto below = [&random](size_t bound) {
    return std::uniform_int_distribution<size_t>(0, bound - 1)(random);
  };
  for (size_t address = 0; address < size;) {
    const size_t kind = below(4);
    const size_t length = 1 + below(kind == 0 ? 400 : 40);
    for (size_t i = 0; i < length && address < size; ++i, ++address) {
      switch (kind) {
        case 1:
          memory[address] = static_cast<uint8_t>(below(256));
          break;
        case 2:
          memory[address] = carried[below(carried.size())];
          break;
        case 3:
          memory[address] = static_cast<uint8_t>(i % 2 == 0 ? 0x40 + below(16) : below(256));
          break;
        default:
          break;  // erased
      }
    }
  }
  const std::vector<uint8_t> pairStarts = {0x20, 0x30, 0x40, 0x4A};
  memory[size - 1] = pairStarts[below(pairStarts.size())];
  return memory;
}

TEST(RandomImagesRoundTrip, EverySetComesBack) {
  std::mt19937 random(20261223);
  for (int set = 0; set < 12; ++set) {
    const size_t size = set % 3 == 2 ? 16384 : 8192;
    SCOPED_TRACE("set " + std::to_string(set) + " of " + std::to_string(size) + " bytes");
    test::CTempDir dir;
    const std::string base = dir.File("chip");
    WriteMemory(base, RandomMemory(random, size));
    ExpectRoundTrip(dir, base);
  }
}

TEST(RandomImagesRoundTrip, EveryByteValueEverywhere) {
  // Each byte value once at an even and once at an odd address, with and
  // without an erased cell after it, and the memory full to the end.
  test::CTempDir dir;
  const std::string base = dir.File("full");
  std::vector<uint8_t> memory(8192);
  for (size_t address = 0; address < memory.size(); ++address) {
    memory[address] = static_cast<uint8_t>((address * 7 + address / 256) % 256);
  }
  WriteMemory(base, memory);
  ExpectRoundTrip(dir, base);
}

// `epromasm -d rnd.t7`, as a shell completes the name: the first message says what was meant,
// the way the user typed it.
TEST(DisassembleCommand, ABaseWithAnImageExtensionGetsAHint) {
  test::CTempDir dir;
  test::CWorkingDirectory cd(dir.Path());
  for (const char* extension : EXTENSIONS) {
    test::WriteFile(std::string("rnd") + extension, std::string(2048, '\xFF'));
  }
  const test::CRunResult run = test::Run({"-d", "rnd.t7"});
  EXPECT_EQ(run.m_nExit, 2);
  EXPECT_EQ(run.m_strOut, "");
  EXPECT_EQ(run.m_strErr,
            "epromasm: rnd.t7.t7: No such file or directory (did you mean -d rnd?)\n"
            "epromasm: rnd.t7.p7: No such file or directory\n"
            "epromasm: rnd.t7.u7: No such file or directory\n"
            "epromasm: rnd.t7.r7: No such file or directory\n");

  // A hint of an empty base would name a wrong command line: there is none.
  test::WriteFile(".t7", std::string(2048, '\xFF'));
  const test::CRunResult bare = test::Run({"-d", ".t7"});
  EXPECT_EQ(bare.m_nExit, 2);
  EXPECT_EQ(bare.m_strErr,
            "epromasm: .t7.t7: No such file or directory\n"
            "epromasm: .t7.p7: No such file or directory\n"
            "epromasm: .t7.u7: No such file or directory\n"
            "epromasm: .t7.r7: No such file or directory\n");
}

}  // namespace
