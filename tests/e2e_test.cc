// Whole runs of the assembler on the sources in tests/e2e/, compared byte for byte with the
// listing (NAME.asm.out), the console output (NAME.asm.stderr, absent for a silent run) and the
// placed code bytes (NAME.asm.img) kept beside each source; a program in folders; then the runs
// that end early because a file is in the way or cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

const char* const E2E_PLACEHOLDER = "@SRC@";  // stands for the source path in .stderr files

std::string FixturePath(const std::string& name) {
  return std::string(EPROMASM_SOURCE_DIR) + "/tests/e2e/" + name;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

// A line as it can be read in a failure message: tabs and other control bytes spelled out.
std::string Visible(const std::string& line) {
  std::string out;
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return "\"" + out + "\"";
}

::testing::AssertionResult SameText(const std::string& expected, const std::string& actual) {
  if (expected == actual)
    return ::testing::AssertionSuccess();
  auto expectedLines = test::SplitLines(expected);
  auto actualLines = test::SplitLines(actual);
  size_t n = 0;
  while (n < expectedLines.size() && n < actualLines.size() && expectedLines[n] == actualLines[n])
    ++n;
  auto failure = ::testing::AssertionFailure();
  if (n == expectedLines.size() && n == actualLines.size())
    return failure << "the texts differ only in their final line end";
  failure << "first difference at line " << n + 1 << "\n  expected: "
          << (n < expectedLines.size() ? Visible(expectedLines[n]) : "<end of text>")
          << "\n  actual:   "
          << (n < actualLines.size() ? Visible(actualLines[n]) : "<end of text>");
  return failure;
}

::testing::AssertionResult SameBytes(const std::string& what, const std::string& expected,
                                     const std::string& actual) {
  if (expected == actual)
    return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << what << ": ";
  if (expected.size() != actual.size())
    failure << "size " << actual.size() << " instead of " << expected.size() << "; ";
  size_t nDiffering = 0, nFirst = std::string::npos;
  for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (expected[i] != actual[i]) {
      if (nFirst == std::string::npos)
        nFirst = i;
      ++nDiffering;
    }
  }
  if (nFirst != std::string::npos) {
    char buffer[96];
    std::snprintf(
        buffer, sizeof buffer, "first difference at offset 0x%zx: 0x%02x instead of 0x%02x", nFirst,
        static_cast<unsigned char>(actual[nFirst]), static_cast<unsigned char>(expected[nFirst]));
    failure << buffer << " (" << nDiffering << " bytes differ)";
  }
  return failure;
}

// The four image files that an image of `nEpromSize` bytes gives, when every address holds 0xFF
// except those listed in `placed`: lines "ADDR: BYTE BYTE ..." in hexadecimal, each byte at the
// address after the one before it; lines starting with '#' are comments.
std::array<std::string, 4> ExpectedImages(const std::string& placed, int nEpromSize) {
  std::vector<unsigned char> image(static_cast<size_t>(nEpromSize), 0xFF);
  for (const auto& line : test::SplitLines(placed)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream in(line);
    std::string strAddress, strByte;
    in >> strAddress;
    size_t nAddress = std::stoul(strAddress, nullptr, 16);
    while (in >> strByte) {
      if (nAddress >= image.size()) {
        ADD_FAILURE() << "image fixture places a byte outside the image: " << line;
        break;
      }
      image[nAddress++] = static_cast<unsigned char>(std::stoul(strByte, nullptr, 16));
    }
  }
  std::array<std::string, 4> files;  // .t7 .p7 .u7 .r7
  const size_t nQuarter = image.size() / 4, nHalf = image.size() / 2;
  for (size_t k = 0; k < nQuarter; ++k) {
    files[0] += static_cast<char>(image[2 * k]);
    files[1] += static_cast<char>(image[2 * k + 1]);
    files[2] += static_cast<char>(image[nHalf + 2 * k]);
    files[3] += static_cast<char>(image[nHalf + 2 * k + 1]);
  }
  return files;
}

struct CFixture {
  const char* m_szName;
  int m_nEpromSize;
  int m_nExit;
};

const CFixture E2E_FIXTURES[] = {
    {"allmodes", 8192, 0},     // every addressing type, forward and backward uses
    {"org", 8192, 0},          // origin gaps and overlapping lines
    {"small", 8192, 0},        // the source of the failure-path runs below
    {"warnings", 8192, 0},     // warnings only: shown, but the run is clean
    {"errors", 8192, 1},       // every kind of error line, an undefined label
    {"bounds8k", 8192, 1},     // the half border and the end of an 8K image
    {"size16k", 16384, 1},     // a 16K image, its half border and its end
    {"negorg", 8192, 1},       // bytes below address 0
    {"placement", 8192, 1},    // a refused forward use leaves a hole; nothing moves
    {"directives", 16384, 1},  // directive values, text before a directive
    {"forwardlda", 8192, 1},   // lda of later labels, undefined labels, values at and below 0
    {"numbers", 8192, 1},      // numbers beyond 32 bits refused; ldj of a value below 0
    {"equ", 8192, 1},          // .EQU names in every form, before and after; its errors
    {"bytes", 8192, 1},        // .BYTE tables: items, errors, rows of further bytes, placement
    {"table16k", 16384, 1},    // tables across the halves of a 16K image and across its end
    {"expressions", 8192, 1},  // the worked examples of expressions, forward names, refusals
};

// Names the fixture when a parameterised test fails.
void PrintTo(const CFixture& fixture, std::ostream* out) {
  *out << fixture.m_szName;
}

class CEndToEndTest : public ::testing::TestWithParam<CFixture> {};

TEST_P(CEndToEndTest, ListingImagesConsoleAndStatus) {
  const CFixture& fixture = GetParam();
  const std::string strName = std::string(fixture.m_szName) + ".asm";
  ASSERT_TRUE(test::FileExists(FixturePath(strName))) << FixturePath(strName);

  test::CTempDir dir;
  auto assembly = test::Assemble(dir, test::ReadFile(FixturePath(strName)), strName);

  EXPECT_EQ(assembly.m_run.m_nExit, fixture.m_nExit);
  std::string strStderr;
  if (test::FileExists(FixturePath(strName + ".stderr")))
    strStderr = ReplaceAll(test::ReadFile(FixturePath(strName + ".stderr")), E2E_PLACEHOLDER,
                           assembly.m_strSource);
  EXPECT_TRUE(SameText(strStderr, assembly.m_run.m_strErr)) << "standard error";
  EXPECT_EQ(assembly.m_run.m_strOut, "");
  EXPECT_TRUE(SameText(test::ReadFile(FixturePath(strName + ".out")), assembly.m_strListing))
      << "listing " << strName << ".out";

  auto images = ExpectedImages(test::ReadFile(FixturePath(strName + ".img")), fixture.m_nEpromSize);
  EXPECT_TRUE(SameBytes(".t7", images[0], assembly.m_strT7));
  EXPECT_TRUE(SameBytes(".p7", images[1], assembly.m_strP7));
  EXPECT_TRUE(SameBytes(".u7", images[2], assembly.m_strU7));
  EXPECT_TRUE(SameBytes(".r7", images[3], assembly.m_strR7));

  // Without -Z a run with errors writes the listing alone, and says so.
  if (fixture.m_nExit == 1) {
    test::CTempDir plainDir;
    auto plain = test::Assemble(plainDir, test::ReadFile(FixturePath(strName)), strName, {});
    EXPECT_EQ(plain.m_run.m_nExit, 1);
    EXPECT_TRUE(SameText(assembly.m_strListing, plain.m_strListing));
    const std::string tail = ".out\n";
    ASSERT_TRUE(strStderr.ends_with(tail));
    const std::string withheld =
        ReplaceAll(strStderr.substr(0, strStderr.size() - 1) + "; no images written\n",
                   assembly.m_strSource, plain.m_strSource);
    EXPECT_TRUE(SameText(withheld, plain.m_run.m_strErr)) << "standard error without -Z";
    for (const char* suffix : {".t7", ".p7", ".u7", ".r7"}) {
      EXPECT_FALSE(test::FileExists(plain.m_strSource + suffix)) << suffix;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CEndToEndTest, ::testing::ValuesIn(E2E_FIXTURES),
                         [](const ::testing::TestParamInfo<CFixture>& param) {
                           return std::string(param.param.m_szName);
                         });

// A program in folders (tests/e2e/several/): a library included twice from the source's folder,
// the ports found through -I with a byte-order mark, an .INCBIN of five bytes, an error in the
// included file, a file that includes itself, a missing one and an argument without quotes. The
// listing, console, images and rule for make are beside the folder (several.out, .stderr, .img
// and .d); the run is made from a copy of the folder, as its working directory, so that every
// path is the one a user types.
TEST(EndToEndFolders, AProgramInSeveralFiles) {
  test::CTempDir dir;
  std::filesystem::copy(FixturePath("several"), dir.Path(),
                        std::filesystem::copy_options::recursive);
  const std::string stderrText = test::ReadFile(FixturePath("several.stderr"));
  const std::string listing = test::ReadFile(FixturePath("several.out"));
  const std::string rule = test::ReadFile(FixturePath("several.d"));
  ASSERT_FALSE(stderrText.empty());
  ASSERT_FALSE(listing.empty());
  ASSERT_FALSE(rule.empty());
  const std::vector<std::string> names = {"src/main.asm.t7", "src/main.asm.p7", "src/main.asm.u7",
                                          "src/main.asm.r7"};
  test::CWorkingDirectory cd(dir.Path());

  const test::CRunResult run =
      test::Run({"-Z", "-I", "inc", "--depfile=src/main.asm.d", "src/main.asm"});
  EXPECT_EQ(run.m_nExit, 1);
  EXPECT_EQ(run.m_strOut, "");
  EXPECT_TRUE(SameText(stderrText, run.m_strErr)) << "standard error";
  EXPECT_TRUE(SameText(listing, test::ReadFile("src/main.asm.out"))) << "listing";
  EXPECT_TRUE(SameText(rule, test::ReadFile("src/main.asm.d"))) << "dependency file";
  const auto images = ExpectedImages(test::ReadFile(FixturePath("several.img")), 8192);
  for (size_t file = 0; file < images.size(); ++file) {
    EXPECT_TRUE(SameBytes(names[file], images[file], test::ReadFile(names[file])));
  }

  // Without -Z the images are withheld, and the rule is written all the same: the run
  // completed.
  std::filesystem::remove("src/main.asm.d");
  const test::CRunResult withheld =
      test::Run({"--include-dir=inc", "--depfile", "src/main.asm.d", "src/main.asm"});
  EXPECT_EQ(withheld.m_nExit, 1);
  EXPECT_TRUE(SameText(
      ReplaceAll(stderrText, "src/main.asm.out\n", "src/main.asm.out; no images written\n"),
      withheld.m_strErr));
  EXPECT_TRUE(SameText(listing, test::ReadFile("src/main.asm.out")));
  EXPECT_TRUE(SameText(rule, test::ReadFile("src/main.asm.d")));
  for (const std::string& name : names) {
    EXPECT_FALSE(test::FileExists(name)) << name;
  }
}

// An included file that cannot be read is an error with the system's reason, and the first
// readable place of the name is used instead when there is one. Root reads every file, so as
// root the run is made as nobody; elsewhere the run is skipped when the file stays readable.
TEST(EndToEndFolders, AnIncludedFileThatCannotBeRead) {
  test::CTempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  const std::string source = dir.File("main.asm");
  const std::string locked = dir.File("lib.asm");
  const std::string other = dir.File("other");
  test::WriteFile(source, "\t.INCLUDE \"lib.asm\"\n\tnop\n");
  test::WriteFile(locked, "\tclr\n");
  std::filesystem::create_directory(other);
  test::WriteFile(other + "/lib.asm", "\tclr\n");
  for (const std::string& name : {source, other, other + "/lib.asm"}) {
    std::filesystem::permissions(name, std::filesystem::perms::all);
  }
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  const bool asRoot = geteuid() == 0;
  if (asRoot && !test::CanRunAsNobody()) {
    GTEST_SKIP() << "running as root, and no other user to run as";
  }
  if (!asRoot) {
    const int descriptor = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
      close(descriptor);
      GTEST_SKIP() << "a file of mode 000 stays readable here";
    }
  }
  const auto run = [&](const std::vector<std::string>& arguments) {
    return test::RunInChild(arguments, asRoot ? test::CPrepare(test::AsNobody) : test::CPrepare());
  };

  const test::CChildRun refused = run({"--depfile=" + dir.File("main.d"), source});
  if (refused.m_nExit == test::NOT_NOBODY) {
    GTEST_SKIP() << "cannot become nobody here";
  }
  EXPECT_EQ(refused.m_nExit, 1);
  EXPECT_EQ(refused.m_strErr,
            source + ":1:11: error: Couldn't open the file \"lib.asm\": Permission denied\n" +
                source + ": 1 error(s) and 0 warning(s); see " + source +
                ".out; no images written\n");
  EXPECT_EQ(test::ReadFile(dir.File("main.d")), source + ".out " + source + ".t7 " + source +
                                                    ".p7 " + source + ".u7 " + source +
                                                    ".r7: " + source + "\n");

  const test::CChildRun passedOver = run({"-I", other, source});
  EXPECT_EQ(passedOver.m_nExit, 0);
  EXPECT_EQ(passedOver.m_strErr, "");
  // clr (00) at 0000 from other/lib.asm, nop (5f) at 0001.
  EXPECT_EQ(test::ReadFile(source + ".t7").substr(0, 1), std::string(1, '\x00'));
  EXPECT_EQ(test::ReadFile(source + ".p7").substr(0, 1), "\x5F");
}

// The bytes that show which file and offset an address goes to, read straight from the files
// (the comparison above goes through the same address split as the writer would).
struct COffsetCheck {
  const char* m_szFixture;
  const char* m_szSuffix;
  size_t m_nOffset;
  int m_nByte;
};

const COffsetCheck E2E_OFFSETS[] = {
    // 8K: 0x0FFE/0x0FFF are the last of the lower half, 0x1000 the first of the upper one.
    {"bounds8k", ".t7", 0x7FF, 0x4C},
    {"bounds8k", ".p7", 0x7FF, 0xBA},
    {"bounds8k", ".u7", 0x000, 0x20},
    {"bounds8k", ".r7", 0x000, 0x1F},
    {"bounds8k", ".r7", 0x7FF, 0x20},  // address 0x1FFF, the last byte of the EPROM
    {"bounds8k", ".u7", 0x7FF, 0xFF},  // 0x1FFE: no line writes it
    {"bounds8k", ".t7", 0x400, 0x00},  // 0x0800, placed after the dropped bytes
    // 16K: the halves meet at 0x2000; 0x1000 lies in the lower half.
    {"size16k", ".t7", 0xFFF, 0x4D},
    {"size16k", ".p7", 0xFFF, 0xEF},
    {"size16k", ".u7", 0x000, 0x30},
    {"size16k", ".r7", 0x000, 0xFE},
    {"size16k", ".r7", 0xFFF, 0x20},
    {"size16k", ".t7", 0x800, 0x20},
    {"size16k", ".p7", 0x800, 0x0F},
    // A table's bytes on either side of the 16K halves' border, and at the end.
    {"table16k", ".p7", 0xFFD, 0x5F},  // 0x1FFB, the nop before the table
    {"table16k", ".t7", 0xFFE, 0x10},  // 0x1FFC, the table's first byte
    {"table16k", ".t7", 0xFFF, 0x12},  // 0x1FFE
    {"table16k", ".p7", 0xFFF, 0x13},  // 0x1FFF, the last of the lower half
    {"table16k", ".u7", 0x000, 0x14},  // 0x2000, the first of the upper half
    {"table16k", ".r7", 0x000, 0x15},  // 0x2001
    {"table16k", ".u7", 0xFFE, 0x01},  // 0x3FFC
    {"table16k", ".r7", 0xFFF, 0x04},  // 0x3FFF, the last byte of the EPROM
    // Addresses 0 to 3 that no line writes read as erased.
    {"small", ".t7", 0, 0xFF},
    {"small", ".p7", 0, 0xFF},
    {"small", ".t7", 1, 0xFF},
    {"small", ".p7", 1, 0xFF},
    {"small", ".t7", 8, 0x42},
    {"small", ".p7", 8, 0x10},
    {"small", ".t7", 9, 0x5F},
};

TEST(EndToEndImage, BytesLandInTheirFileAndOffset) {
  test::CTempDir dir;
  std::map<std::string, std::string> sources;  // fixture -> assembled source path
  for (const auto& check : E2E_OFFSETS) {
    auto& strSource = sources[check.m_szFixture];
    if (strSource.empty()) {
      const std::string strName = std::string(check.m_szFixture) + ".asm";
      strSource = test::Assemble(dir, test::ReadFile(FixturePath(strName)), strName).m_strSource;
    }
    const std::string strFile = strSource + check.m_szSuffix;
    const std::string bytes = test::ReadFile(strFile);
    ASSERT_LT(check.m_nOffset, bytes.size()) << strFile;
    EXPECT_EQ(static_cast<unsigned char>(bytes[check.m_nOffset]), check.m_nByte)
        << check.m_szFixture << check.m_szSuffix << " offset 0x" << std::hex << check.m_nOffset;
  }
}

// ---- Runs that end early: exit status 2, the console names the file and the reason, no
// diagnostics; what the listing and the images hold by then. (Status, console and files of
// every early end are in command_line_test.cc.)

class CEndToEndFailure : public ::testing::Test {
 protected:
  void SetUp() override { m_strSource = m_dir.File("prog.asm"); }

  test::CTempDir m_dir;
  std::string m_strSource;
};

// Comment and blank lines are stored lines, unlike directive lines: a source
// of them alone is a program with no code, whose images are erased.
TEST_F(CEndToEndFailure, CommentOrBlankOnlySourceAssemblesToErasedImages) {
  for (const char* text : {"; c\n", "\n\n", "\t.ORG $10\n; c\n"}) {
    SCOPED_TRACE(text);
    test::WriteFile(m_strSource, text);
    auto run = test::Run({m_strSource});

    EXPECT_EQ(run.m_nExit, 0);
    EXPECT_EQ(run.m_strOut, "");
    EXPECT_EQ(run.m_strErr, "");
    for (const char* extension : {".t7", ".p7", ".u7", ".r7"}) {
      EXPECT_EQ(test::ReadFile(m_strSource + extension), std::string(2048, '\xFF')) << extension;
    }
  }
  test::WriteFile(m_strSource, "; c\n");
  test::Run({m_strSource});
  EXPECT_TRUE(
      SameText(" *** Start Of Assembly Listing ***\n"
               "0000:       ; c\n"
               "\n"
               "***  There are 0 parsed labels ****\n"
               "\n"
               " Label Number      Label\t\t\tAddress\n"
               "----------------------------------------------\n"
               "\n"
               " *** End Of Assembly Listing ***\n",
               test::ReadFile(m_strSource + ".out")));
}

TEST_F(CEndToEndFailure, DirectiveOnlySourceIsEmpty) {
  // Nothing at all is empty too.
  test::WriteFile(m_strSource, "");
  EXPECT_EQ(test::Run({m_strSource}).m_strOut, "The source file is empty.\n");
  test::WriteFile(m_strSource, "\t.SIZE 16384\n\t.ORG $10\n");
  auto run = test::Run({m_strSource});

  EXPECT_EQ(run.m_nExit, 2);
  EXPECT_EQ(run.m_strOut, "The source file is empty.\n");
  EXPECT_EQ(run.m_strErr, "");
  EXPECT_FALSE(test::FileExists(m_strSource + ".t7"));
  EXPECT_TRUE(
      SameText(" *** Start Of Assembly Listing ***\n"
               "\t.SIZE 16384\n"
               " *** Set for EPROM size to 4096 bytes.\n"
               "\t.ORG $10\n"
               " *** Set the address to   10 (16)\n",
               test::ReadFile(m_strSource + ".out")));
}

}  // namespace
