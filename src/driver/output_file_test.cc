// The output file: what it writes, writes while no file is open (a failure it remembers, never
// a write through a null buffer), and a second Open (the first file closed, not leaked).
#include "driver/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using epromasm::COutputFile;

// A file opened as the run opens one: created or emptied, its descriptor
// handed to the output file.
bool OpenFile(COutputFile& file, const std::string& name,
              size_t buffer = COutputFile::DEFAULT_BUFFER) {
  return file.OpenDescriptor(open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666),
                             buffer);
}

// The file descriptors the process holds.
size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Every way to write, each on its own.
struct CWriter {
  const char* m_szName;
  std::function<void(COutputFile&)> m_write;
};

const std::vector<CWriter>& Writers() {
  static const std::vector<CWriter> writers = {
      {"Write", [](COutputFile& file) { file.Write("text"); }},
      {"Write of nothing", [](COutputFile& file) { file.Write(""); }},
      {"Write of more than a buffer",
       [](COutputFile& file) { file.Write(std::string(COutputFile::DEFAULT_BUFFER + 1, 'x')); }},
      {"WriteChar", [](COutputFile& file) { file.WriteChar('x'); }},
      {"WriteHex", [](COutputFile& file) { file.WriteHex(0x1F, 4, '0'); }},
      {"WriteDecimal", [](COutputFile& file) { file.WriteDecimal(-5, 3, '0'); }},
  };
  return writers;
}

TEST(OutputFile, WritesWhatItIsGiven) {
  test::CTempDir dir;
  const std::string name = dir.File("out");
  COutputFile file;
  ASSERT_TRUE(OpenFile(file, name, 64));
  file.Write("row ");
  file.WriteHex(0xAB, 6, '0');
  file.WriteChar(' ');
  file.WriteDecimal(-42, 5, '0');
  file.WriteChar(' ');
  file.WriteDecimal(7, 3);
  file.Write(std::string(100, 'y'));  // more than the buffer
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.GetError(), 0);
  EXPECT_EQ(test::ReadFile(name), "row 0000ab -0042   7" + std::string(100, 'y'));
}

TEST(OutputFile, WritingBeforeOpenIsAFailure) {
  for (const CWriter& writer : Writers()) {
    SCOPED_TRACE(writer.m_szName);
    COutputFile file;
    writer.m_write(file);
    writer.m_write(file);
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.GetError(), EBADF);
  }
}

// After Close no file is open either.
TEST(OutputFile, WritingAfterCloseIsAFailure) {
  for (const CWriter& writer : Writers()) {
    SCOPED_TRACE(std::string(writer.m_szName) + " after Close");
    test::CTempDir dir;
    const std::string name = dir.File("out");
    COutputFile file;
    ASSERT_TRUE(OpenFile(file, name));
    file.Write("kept");
    ASSERT_TRUE(file.Close());
    writer.m_write(file);
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.GetError(), EBADF);
    EXPECT_EQ(test::ReadFile(name), "kept");
  }
}

// A file that could not be opened keeps the open's reason, whatever is written after.
TEST(OutputFile, WritingAfterAFailedOpenKeepsItsReason) {
  for (const CWriter& writer : Writers()) {
    SCOPED_TRACE(writer.m_szName);
    test::CTempDir dir;
    COutputFile file;
    ASSERT_FALSE(OpenFile(file, dir.File("missing/out")));
    EXPECT_EQ(file.GetError(), ENOENT);
    writer.m_write(file);
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.GetError(), ENOENT);
  }
}

// A second Open closes the first file, with what was written to it, and holds no more
// descriptors than one file needs.
TEST(OutputFile, OpeningTwiceClosesTheFirstFile) {
  test::CTempDir dir;
  const std::string first = dir.File("first");
  const std::string second = dir.File("second");
  const size_t before = OpenDescriptors();
  {
    COutputFile file;
    ASSERT_TRUE(OpenFile(file, first));
    file.Write("one");
    ASSERT_TRUE(OpenFile(file, second));
    EXPECT_EQ(OpenDescriptors(), before + 1);
    EXPECT_EQ(test::ReadFile(first), "one");
    file.Write("two");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetError(), 0);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(test::ReadFile(first), "one");
  EXPECT_EQ(test::ReadFile(second), "two");
}

// When the second Open fails, the first file is closed all the same and nothing is open.
TEST(OutputFile, ASecondOpenThatFailsStillClosesTheFirst) {
  test::CTempDir dir;
  const std::string first = dir.File("first");
  const size_t before = OpenDescriptors();
  COutputFile file;
  ASSERT_TRUE(OpenFile(file, first));
  file.Write("one");
  EXPECT_FALSE(OpenFile(file, dir.File("missing/second")));
  EXPECT_EQ(file.GetError(), ENOENT);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(test::ReadFile(first), "one");
  file.WriteChar('x');
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.GetError(), ENOENT);
  EXPECT_EQ(test::ReadFile(first), "one");
}

}  // namespace

namespace {

// A descriptor that cannot be written is refused, says why, and is closed,
// so that nothing leaks and nothing is written to the wrong file.
TEST(OutputFile, ADescriptorNotOpenForWritingIsRefusedAndClosed) {
  const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  COutputFile file;
  EXPECT_FALSE(file.OpenDescriptor(descriptor));
  EXPECT_EQ(file.GetError(), EINVAL);
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
  file.Write("text");
  EXPECT_FALSE(file.Close());
}

}  // namespace
