// The four image files: their layout in memory, and every way they can be
// unusable, each reported with the file it is about.
#include "disassembler/image_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "disassembler/disassembler.h"
#include "test_util.h"

namespace {

using namespace epromasm;

const char* const EXTENSIONS[] = {".t7", ".p7", ".u7", ".r7"};

void WriteImages(const std::string& base, const std::vector<size_t>& sizes) {
  for (size_t file = 0; file < 4; ++file) {
    test::WriteFile(base + EXTENSIONS[file], std::string(sizes[file], '\x5F'));
  }
}

TEST(ReadImageSet, LaysOutEvenAndOddAddressesOfEachHalf) {
  for (const size_t size : {size_t{2048}, size_t{4096}}) {
    SCOPED_TRACE("image files of " + std::to_string(size) + " bytes");
    test::CTempDir dir;
    const std::string base = dir.File("prog");
    for (size_t file = 0; file < 4; ++file) {
      std::string image(size, '\xFF');
      image[3] = static_cast<char>(0x10 + file);
      image[size - 1] = static_cast<char>(0x20 + file);
      test::WriteFile(base + EXTENSIONS[file], image);
    }
    const CImageSet set = ReadImageSet(base);
    ASSERT_TRUE(set.m_problems.empty());
    EXPECT_EQ(set.m_nFileSize, size);
    const size_t half = 2 * size;
    std::vector<uint8_t> expected(4 * size, 0xFF);
    expected[6] = 0x10;
    expected[7] = 0x11;
    expected[half + 6] = 0x12;
    expected[half + 7] = 0x13;
    expected[half - 2] = 0x20;
    expected[half - 1] = 0x21;
    expected[2 * half - 2] = 0x22;
    expected[2 * half - 1] = 0x23;
    EXPECT_EQ(set.m_byMemory, expected);
  }
}

struct CBadInput {
  const char* m_strWhat;
  // Makes the files of BASE in the folder.
  void (*m_make)(const std::string& base);
  // The messages, with @ for BASE.
  std::vector<std::string> m_messages;
};

std::string WithBase(std::string text, const std::string& base) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + base.size())) {
    text.replace(at, 1, base);
  }
  return text;
}

TEST(RunDisassembler, EveryBadInputNamesItsFileAndWhy) {
  const std::vector<CBadInput> cases = {
      {"no file at all",
       [](const std::string&) {},
       {"epromasm: @.t7: No such file or directory", "epromasm: @.p7: No such file or directory",
        "epromasm: @.u7: No such file or directory", "epromasm: @.r7: No such file or directory"}},
      {"one file missing",
       [](const std::string& base) {
         WriteImages(base, {2048, 2048, 2048, 2048});
         std::filesystem::remove(base + ".u7");
       },
       {"epromasm: @.u7: No such file or directory"}},
      {"a directory",
       [](const std::string& base) {
         WriteImages(base, {2048, 2048, 2048, 2048});
         std::filesystem::remove(base + ".p7");
         std::filesystem::create_directory(base + ".p7");
       },
       {"epromasm: @.p7: Is a directory"}},
      {"a wrong size",
       [](const std::string& base) {
         WriteImages(base, {2048, 1000, 2048, 2048});
       },
       {"epromasm: @.p7: 1000 bytes; an image file holds 2048 or 4096 bytes"}},
      {"an empty file and one too large",
       [](const std::string& base) {
         WriteImages(base, {0, 2048, 8192, 2048});
       },
       {"epromasm: @.t7: 0 bytes; an image file holds 2048 or 4096 bytes",
        "epromasm: @.u7: 8192 bytes; an image file holds 2048 or 4096 bytes"}},
      {"a device that never ends",
       [](const std::string& base) {
         WriteImages(base, {2048, 2048, 2048, 2048});
         std::filesystem::remove(base + ".r7");
         std::filesystem::create_symlink("/dev/zero", base + ".r7");
       },
       {"epromasm: @.r7: more than 4096 bytes; an image file holds 2048 or 4096 bytes"}},
      {"sizes that differ",
       [](const std::string& base) {
         WriteImages(base, {2048, 4096, 2048, 4096});
       },
       {"epromasm: @.p7: 4096 bytes, but @.t7 holds 2048; the four image files must have the "
        "same size",
        "epromasm: @.r7: 4096 bytes, but @.t7 holds 2048; the four image files must have the "
        "same size"}},
  };
  for (const CBadInput& input : cases) {
    SCOPED_TRACE(input.m_strWhat);
    test::CTempDir dir;
    const std::string base = dir.File("chip");
    input.m_make(base);
    std::ostringstream out, err;
    EXPECT_EQ(RunDisassembler(base, out, err), DISASSEMBLE_BAD_INPUT);
    EXPECT_EQ(out.str(), "");
    std::string expected;
    for (const std::string& message : input.m_messages) {
      expected += WithBase(message, base) + "\n";
    }
    EXPECT_EQ(err.str(), expected);
  }
}

TEST(RunDisassembler, AFileThatCannotBeOpenedSaysWhy) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "the superuser can read any file";
  }
  test::CTempDir dir;
  const std::string base = dir.File("chip");
  WriteImages(base, {2048, 2048, 2048, 2048});
  std::filesystem::permissions(base + ".t7", std::filesystem::perms::none);
  std::ostringstream out, err;
  EXPECT_EQ(RunDisassembler(base, out, err), DISASSEMBLE_BAD_INPUT);
  EXPECT_EQ(err.str(), "epromasm: " + base + ".t7: Permission denied\n");
}

}  // namespace
