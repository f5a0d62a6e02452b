// The reader against a plain model of the line rules, with buffers so small
// that lines keep crossing the boundary between two reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "driver/source_reader.h"
#include "test_util.h"

namespace {

using namespace epromasm;

// The line rules, stated plainly: split at newlines; a carriage return
// directly before a newline or at the end of the file goes; at most 255
// characters stay; no line after a final newline.
std::vector<std::string> ModelLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) {
      end = bytes.size();
    }
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line.substr(0, CSourceReader::LINE_CAPACITY));
    start = end + 1;
  }
  return lines;
}

// Lines of every length around the capacity, with and without carriage
// returns, and a long one that spans several buffers.
std::string MixedSource() {
  std::string bytes;
  const size_t lengths[] = {0, 1, 2, 100, 253, 254, 255, 256, 257, 258, 600, 5000};
  int n = 0;
  for (size_t length : lengths) {
    for (const char* end : {"\n", "\r\n", "\r\r\n"}) {
      std::string line;
      for (size_t i = 0; i < length; ++i) {
        line += static_cast<char>('a' + (static_cast<size_t>(n) + i) % 26);
      }
      bytes += line + end;
      ++n;
    }
  }
  return bytes;
}

std::vector<std::string> ReadAll(const std::string& path, size_t bufferSize,
                                 std::vector<int32_t>& numbers) {
  CSourceReader reader(bufferSize);
  EXPECT_TRUE(reader.Open(path));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(line)) {
    lines.emplace_back(line);
    numbers.push_back(reader.GetLineNumber());
  }
  return lines;
}

TEST(SourceReaderBuffer, EveryBufferSizeGivesTheLinesOfTheRules) {
  test::CTempDir dir;
  const std::string path = dir.File("mixed.asm");
  // Last lines without newline, short and long: one that starts early in a
  // buffer must survive being moved to its front.
  for (const std::string& tail :
       {std::string(), std::string("last"), std::string("last\r"), std::string(150, 'y'),
        std::string(255, 'w') + "\r", std::string(256, 'v'), std::string(300, 'z')}) {
    const std::string bytes = MixedSource() + tail;
    test::WriteFile(path, bytes);
    const std::vector<std::string> expected = ModelLines(bytes);
    for (size_t bufferSize : {size_t{1}, size_t{257}, size_t{258}, size_t{300}, size_t{1000},
                              size_t{4096}, CSourceReader::DEFAULT_BUFFER}) {
      std::vector<int32_t> numbers;
      const auto lines = ReadAll(path, bufferSize, numbers);
      ASSERT_EQ(lines.size(), expected.size()) << "buffer " << bufferSize;
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "buffer " << bufferSize << ", line " << i + 1;
        EXPECT_EQ(numbers[i], static_cast<int32_t>(i + 1));
      }
    }
  }
}

TEST(SourceReaderBuffer, AnEmptyFileHasNoLine) {
  test::CTempDir dir;
  test::WriteFile(dir.File("empty.asm"), "");
  std::vector<int32_t> numbers;
  EXPECT_TRUE(ReadAll(dir.File("empty.asm"), 300, numbers).empty());
}

// A stream that fails after some bytes: the lines read whole before the
// failure, then no more, with the stream's reason.
TEST(SourceReaderBuffer, AFailedReadEndsTheLinesWithItsReason) {
  struct CFailCase {
    const char* m_szName;
    std::string m_strReadable;
    std::vector<std::string> m_lines;
  };
  const CFailCase cases[] = {
      {"in the middle of a line", "one\ntwo\nthr", {"one", "two"}},
      {"at a line end", "one\ntwo\n", {"one", "two"}},
      {"before any byte", "", {}},
      // A line longer than the capacity is cut anyway; its kept start was read.
      {"in the rest of a long line",
       "one\n" + std::string(300, 'x'),
       {"one", std::string(CSourceReader::LINE_CAPACITY, 'x')}},
  };
  for (const CFailCase& testCase : cases) {
    for (size_t bufferSize : {size_t{1}, size_t{300}, CSourceReader::DEFAULT_BUFFER}) {
      SCOPED_TRACE(std::string(testCase.m_szName) + ", buffer " + std::to_string(bufferSize));
      std::FILE* stream = test::OpenFailingStream(testCase.m_strReadable, EIO);
      ASSERT_NE(stream, nullptr);
      CSourceReader reader(bufferSize);
      reader.Adopt(stream);
      std::vector<std::string> lines;
      std::string_view line;
      while (reader.ReadLine(line)) {
        lines.emplace_back(line);
      }
      EXPECT_EQ(lines, testCase.m_lines);
      EXPECT_EQ(reader.GetError(), EIO);
      // It stays failed.
      EXPECT_FALSE(reader.ReadLine(line));
    }
  }
}

TEST(SourceReaderBuffer, OpenTellsWhyItFailed) {
  test::CTempDir dir;
  test::WriteFile(dir.File("prog.asm"), "nop\n");
  const struct {
    std::string m_strName;
    int m_nError;
  } cases[] = {
      {dir.File("prog.asm"), 0},
      {dir.File("missing.asm"), ENOENT},
      {dir.Path().string(), EISDIR},
      {dir.File("prog.asm") + "/x", ENOTDIR},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.m_strName);
    CSourceReader reader;
    EXPECT_EQ(reader.Open(testCase.m_strName), testCase.m_nError == 0);
    EXPECT_EQ(reader.GetError(), testCase.m_nError);
  }
}

}  // namespace
