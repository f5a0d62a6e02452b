// The four image files: their layout in memory, and every way they can be
// unusable, each reported with the file it is about.
#include "disassembler/image_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "disassembler/disassembler.h"
#include "test_util.h"

namespace {

using namespace epromasm;

// A file's place here is its number in the tests below and in ReadImageSet: 0 and 1 share the
// lower half of memory, 2 and 3 the upper half.
const char* const EXTENSIONS[] = {".t7", ".p7", ".u7", ".r7"};

// Makes all four files, so `sizes` needs four entries, in the order of EXTENSIONS. Only the
// lengths matter to the callers; the fill byte 5F is never looked at. A case that wants a file
// missing or of another kind removes it afterwards.
void WriteImages(const std::string& base, const std::vector<size_t>& sizes) {
  for (size_t file = 0; file < 4; ++file) {
    test::WriteFile(base + EXTENSIONS[file], std::string(sizes[file], '\x5F'));
  }
}

// Two marked bytes per file, one near the start and one at the very end, pin down both the
// interleaving of a pair and the border between the halves. Everything else stays FF, so a byte
// that lands in a wrong place shows up twice: once where it is and once where it is missing.
TEST(ReadImageSet, LaysOutEvenAndOddAddressesOfEachHalf) {
  for (const size_t size : {size_t{2048}, size_t{4096}}) {
    SCOPED_TRACE("image files of " + std::to_string(size) + " bytes");
    test::CTempDir dir;
    const std::string base = dir.File("prog");
    for (size_t file = 0; file < 4; ++file) {
      std::string image(size, '\xFF');
      // The file number is part of the value, so a swap of two files is seen as well as a wrong
      // offset.
      image[3] = static_cast<char>(0x10 + file);
      image[size - 1] = static_cast<char>(0x20 + file);
      test::WriteFile(base + EXTENSIONS[file], image);
    }
    const CImageSet set = ReadImageSet(base);
    ASSERT_TRUE(set.m_problems.empty());
    EXPECT_EQ(set.m_nFileSize, size);
    // Two files fill one half, so the upper pair starts at twice the file size: 1000 hex for files
    // of 2048 bytes, 2000 hex for files of 4096.
    const size_t half = 2 * size;
    std::vector<uint8_t> expected(4 * size, 0xFF);
    // Offset 3 is the fourth byte of its file, and the pair takes turns: 2 * 3 = 6 for .t7, one
    // more for .p7. The upper pair repeats this from `half` on.
    expected[6] = 0x10;
    expected[7] = 0x11;
    expected[half + 6] = 0x12;
    expected[half + 7] = 0x13;
    // The last offset, size - 1, gives 2 * (size - 1) = half - 2 for .t7. With 2048 bytes that is
    // address 4094, and .r7 ends at 8191, the last byte of memory.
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

// Puts the real path in for each @, since the temporary folder is known only when the test runs.
// The search goes on behind the inserted text, so an @ within `base` itself is not replaced again.
std::string WithBase(std::string text, const std::string& base) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + base.size())) {
    text.replace(at, 1, base);
  }
  return text;
}

// Each case gets a fresh folder, and the whole error text is compared: a message too many, one
// left out or a changed order fails as much as a wrong word.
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
         // A directory can be opened for reading on Linux; it is the read that fails, with EISDIR.
         // This case therefore goes through ReadImageStream's error branch, not through a failed
         // fopen.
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
         // Reading stops at 4097 bytes, yet the message gives 8192: for a regular file the size
         // comes from fstat. The sound .p7 sets the size to compare with, and .r7 agrees with it.
         WriteImages(base, {0, 2048, 8192, 2048});
       },
       {"epromasm: @.t7: 0 bytes; an image file holds 2048 or 4096 bytes",
        "epromasm: @.u7: 8192 bytes; an image file holds 2048 or 4096 bytes"}},
      {"a device that never ends",
       [](const std::string& base) {
         WriteImages(base, {2048, 2048, 2048, 2048});
         std::filesystem::remove(base + ".r7");
         // The link leads to a character device, whose st_size says nothing about its length.
         // After 4097 bytes the reader gives up and can only say "more than 4096".
         std::filesystem::create_symlink("/dev/zero", base + ".r7");
       },
       {"epromasm: @.r7: more than 4096 bytes; an image file holds 2048 or 4096 bytes"}},
      {"sizes that differ",
       [](const std::string& base) {
         // The comparison is with .t7 alone, not with the neighbour: .u7 has 2048 bytes like .t7
         // and gets no message, though it differs from .p7 before it.
         WriteImages(base, {2048, 4096, 2048, 4096});
       },
       {"epromasm: @.p7: 4096 bytes, but @.t7 holds 2048; the four image files must have the "
        "same size",
        "epromasm: @.r7: 4096 bytes, but @.t7 holds 2048; the four image files must have the "
        "same size"}},
      // The size a file is compared with is the first readable one's; a file missing or of a
      // bad size hides no other file's difference. Each file's problem comes in file order.
      {"a missing file and sizes that differ",
       [](const std::string& base) {
         WriteImages(base, {2048, 2048, 4096, 2048});
         std::filesystem::remove(base + ".t7");
       },
       {"epromasm: @.t7: No such file or directory",
        "epromasm: @.u7: 4096 bytes, but @.p7 holds 2048; the four image files must have the "
        "same size"}},
      {"a bad size first and sizes that differ",
       [](const std::string& base) {
         // The 1000 bytes of .t7 never become the size to compare with, so .p7 sets it to 4096.
         // That makes .u7 the odd one out and leaves .r7 unmentioned.
         WriteImages(base, {1000, 4096, 2048, 4096});
       },
       {"epromasm: @.t7: 1000 bytes; an image file holds 2048 or 4096 bytes",
        "epromasm: @.u7: 2048 bytes, but @.p7 holds 4096; the four image files must have the "
        "same size"}},
      {"a size that differs before a missing file",
       [](const std::string& base) {
         WriteImages(base, {4096, 2048, 4096, 2048});
         std::filesystem::remove(base + ".r7");
       },
       {"epromasm: @.p7: 2048 bytes, but @.t7 holds 4096; the four image files must have the "
        "same size",
        "epromasm: @.r7: No such file or directory"}},
  };
  for (const CBadInput& input : cases) {
    SCOPED_TRACE(input.m_strWhat);
    test::CTempDir dir;
    const std::string base = dir.File("chip");
    input.m_make(base);
    std::ostringstream out, err;
    EXPECT_EQ(RunDisassembler(base, out, err), DISASSEMBLE_BAD_INPUT);
    // Even with three good files no part of a source may be written.
    EXPECT_EQ(out.str(), "");
    std::string expected;
    for (const std::string& message : input.m_messages) {
      expected += WithBase(message, base) + "\n";
    }
    EXPECT_EQ(err.str(), expected);
  }
}

// A base typed with an image extension, as a shell completes it: when that file is there and
// the name with the extension doubled is not, the first message says what was meant.
TEST(RunDisassembler, ABaseWithAnImageExtensionGetsAHint) {
  struct CHintCase {
    const char* m_szWhat;
    // It goes straight behind the folder's closing slash, so ".t7" alone becomes a path ending in
    // "/.t7", and the base meant is the bare folder.
    std::string m_strBase;                // appended to the folder
    std::vector<std::string> m_files;     // made in the folder, 2048 bytes each
    std::vector<std::string> m_messages;  // @ for the folder
  };
  const std::vector<CHintCase> cases = {
      {"-d chip.t7",
       "chip.t7",
       {"chip.t7", "chip.p7", "chip.u7", "chip.r7"},
       {"epromasm: @chip.t7.t7: No such file or directory (did you mean -d @chip?)",
        "epromasm: @chip.t7.p7: No such file or directory",
        "epromasm: @chip.t7.u7: No such file or directory",
        "epromasm: @chip.t7.r7: No such file or directory"}},
      {"-d chip.r7, the hint on the first message",
       "chip.r7",
       {"chip.r7", "chip.r7.t7"},
       {"epromasm: @chip.r7.p7: No such file or directory (did you mean -d @chip?)",
        "epromasm: @chip.r7.u7: No such file or directory",
        "epromasm: @chip.r7.r7: No such file or directory"}},
      {"-d chip.p7, nothing else there",
       "chip.p7",
       {"chip.p7"},
       {"epromasm: @chip.p7.t7: No such file or directory (did you mean -d @chip?)",
        "epromasm: @chip.p7.p7: No such file or directory",
        "epromasm: @chip.p7.u7: No such file or directory",
        "epromasm: @chip.p7.r7: No such file or directory"}},
      {"the doubled name is there",
       "chip.u7",
       {"chip.u7", "chip.u7.u7"},
       {"epromasm: @chip.u7.t7: No such file or directory",
        "epromasm: @chip.u7.p7: No such file or directory",
        "epromasm: @chip.u7.r7: No such file or directory"}},
      {"the named file is not there",
       "chip.t7",
       {},
       {"epromasm: @chip.t7.t7: No such file or directory",
        "epromasm: @chip.t7.p7: No such file or directory",
        "epromasm: @chip.t7.u7: No such file or directory",
        "epromasm: @chip.t7.r7: No such file or directory"}},
      {"another extension",
       "chip.x7",
       {"chip.x7"},
       {"epromasm: @chip.x7.t7: No such file or directory",
        "epromasm: @chip.x7.p7: No such file or directory",
        "epromasm: @chip.x7.u7: No such file or directory",
        "epromasm: @chip.x7.r7: No such file or directory"}},
      {"an extension alone",
       ".t7",
       {".t7", ".p7"},
       {"epromasm: @.t7.t7: No such file or directory (did you mean -d @?)",
        "epromasm: @.t7.p7: No such file or directory",
        "epromasm: @.t7.u7: No such file or directory",
        "epromasm: @.t7.r7: No such file or directory"}},
  };
  for (const CHintCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szWhat);
    test::CTempDir dir;
    // The slash belongs to the folder here, because the messages write @chip with nothing between.
    const std::string folder = dir.Path().string() + "/";
    for (const std::string& file : testCase.m_files) {
      test::WriteFile(folder + file, std::string(2048, '\x5F'));
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunDisassembler(folder + testCase.m_strBase, out, err), DISASSEMBLE_BAD_INPUT);
    EXPECT_EQ(out.str(), "");
    std::string expected;
    for (const std::string& message : testCase.m_messages) {
      expected += WithBase(message, folder) + "\n";
    }
    EXPECT_EQ(err.str(), expected);
  }
}

// A stream that yields some bytes, then fails without saying why: errno is left as it was.
struct CSilentFailure {
  // How many bytes are still handed out before reads begin to fail.
  size_t m_nLeft;
};

// Read callback for fopencookie, where 0 would mean the end of the file and -1 an error. Returning
// -1 without touching errno sets the stream's error flag and leaves the reader with no reason.
ssize_t ReadSilently(void* cookie, char* buffer, size_t size) {
  auto* stream = static_cast<CSilentFailure*>(cookie);
  if (stream->m_nLeft == 0) {
    return -1;
  }
  const size_t count = std::min(size, stream->m_nLeft);
  std::memset(buffer, 0x5F, count);
  stream->m_nLeft -= count;
  return static_cast<ssize_t>(count);
}

// Runs from fclose, which ReadImageStream calls whether the read worked or not, and frees the
// cookie there.
int CloseSilently(void* cookie) {
  delete static_cast<CSilentFailure*>(cookie);
  return 0;
}

std::FILE* OpenSilentlyFailingStream(size_t bytes) {
  cookie_io_functions_t functions{};
  functions.read = ReadSilently;
  functions.close = CloseSilently;
  auto* stream = new CSilentFailure{bytes};
  std::FILE* file = fopencookie(stream, "r", functions);
  // Without a stream no fclose will ever reach CloseSilently, so the cookie is freed here.
  if (file == nullptr) {
    delete stream;
  }
  return file;
}

// A read that fails is named with its reason: the stream's own, or EIO when it gives none,
// never an errno value left from before, and never a size.
TEST(ReadImageStream, AFailedReadSaysWhy) {
  struct CReadCase {
    const char* m_szWhat;
    std::FILE* m_pFile;
    std::string m_strMessage;
  };
  // All the streams are opened while the table is built, and each is used up by its one call,
  // which closes it. A case can therefore not be run twice.
  const CReadCase cases[] = {
      {"no reason, after some bytes", OpenSilentlyFailingStream(1000),
       "epromasm: chip.t7: Input/output error"},
      {"no reason, at once", OpenSilentlyFailingStream(0), "epromasm: chip.t7: Input/output error"},
      {"errno 0", test::OpenFailingStream(std::string(2048, '\x5F'), 0),
       "epromasm: chip.t7: Input/output error"},
      {"the stream's own reason", test::OpenFailingStream("", ESTALE),
       "epromasm: chip.t7: Stale file handle"},
  };
  for (const CReadCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szWhat);
    ASSERT_NE(testCase.m_pFile, nullptr);
    std::vector<uint8_t> bytes;
    std::vector<std::string> problems;
    errno = ENOENT;  // left by an earlier call, as a missing file before this one leaves it
    EXPECT_FALSE(ReadImageStream(testCase.m_pFile, "chip.t7", bytes, problems));
    EXPECT_EQ(problems, std::vector<std::string>{testCase.m_strMessage});
  }
}

// A memory stream has no file descriptor, so fstat fails and the stream counts as not regular.
// That must not matter when the byte count is right. `image` has to outlive the stream, which
// reads from its buffer.
TEST(ReadImageStream, AStreamOfAnImageSizeIsRead) {
  std::string image(2048, '\x5F');
  std::FILE* file = fmemopen(image.data(), image.size(), "r");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes;
  std::vector<std::string> problems;
  // A leftover value must not turn a good read into a failure: errno counts only once ferror
  // reports an error.
  errno = ENOENT;
  EXPECT_TRUE(ReadImageStream(file, "chip.t7", bytes, problems));
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(bytes, std::vector<uint8_t>(2048, 0x5F));
}

TEST(RunDisassembler, AFileThatCannotBeOpenedSaysWhy) {
  // Permission bits do not stop root, so the open would succeed and there would be nothing to
  // test.
  if (geteuid() == 0) {
    GTEST_SKIP() << "the superuser can read any file";
  }
  test::CTempDir dir;
  const std::string base = dir.File("chip");
  WriteImages(base, {2048, 2048, 2048, 2048});
  std::filesystem::permissions(base + ".t7", std::filesystem::perms::none);
  std::ostringstream out, err;
  EXPECT_EQ(RunDisassembler(base, out, err), DISASSEMBLE_BAD_INPUT);
  // The other three files are readable and equal in size, so this one message is all there is.
  EXPECT_EQ(err.str(), "epromasm: " + base + ".t7: Permission denied\n");
}

}  // namespace
