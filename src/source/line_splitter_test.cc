// The line splitter against a plain model of the line rules, and the reader
// that brings the whole text in, whole or up to a failed read.
#include "source/line_splitter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "source/source_reader.h"
#include "test_util.h"

namespace {

using namespace epromasm;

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

std::vector<std::string> SplitAll(const std::string& bytes, std::vector<int32_t>& numbers) {
  CLineSplitter splitter(bytes);
  std::vector<std::string> lines;
  std::string_view line;
  while (splitter.Next(line)) {
    lines.emplace_back(line);
    numbers.push_back(splitter.GetLineNumber());
  }
  // Exhausted, it stays so.
  EXPECT_FALSE(splitter.Next(line));
  return lines;
}

// Read through the reader, as a run does.
std::string ReadText(const std::string& path) {
  CSourceReader reader;
  EXPECT_TRUE(reader.Open(path));
  std::string text;
  EXPECT_TRUE(reader.ReadAll(text));
  EXPECT_EQ(reader.GetError(), 0);
  return text;
}

TEST(LineSplitter, TheLinesOfTheRules) {
  test::CTempDir dir;
  const std::string path = dir.File("mixed.asm");
  for (const std::string& tail :
       {std::string(), std::string("last"), std::string("last\r"), std::string(150, 'y'),
        std::string(255, 'w') + "\r", std::string(256, 'v'), std::string(300, 'z')}) {
    const std::string bytes = MixedSource() + tail;
    test::WriteFile(path, bytes);
    const std::string text = ReadText(path);
    ASSERT_EQ(text, bytes);
    const std::vector<std::string> expected = test::LinesAsRead(bytes);
    std::vector<int32_t> numbers;
    const auto lines = SplitAll(text, numbers);
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_LE(lines.size(), CLineSplitter::CountLines(text));
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
      EXPECT_EQ(numbers[i], static_cast<int32_t>(i + 1));
    }
  }
}

// Three bytes EF BB BF at the very start are not part of line 1; anywhere
// else they are text.
TEST(LineSplitter, AByteOrderMarkIsNotPartOfTheFirstLine) {
  const struct {
    std::string m_strText;
    std::vector<std::string> m_lines;
  } cases[] = {
      {"\xEF\xBB\xBFstart: nop\nclr\n", {"start: nop", "clr"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\n", {""}},
      {"nop\n\xEF\xBB\xBF"
       "clr\n",
       {"nop",
        "\xEF\xBB\xBF"
        "clr"}},
      {" \xEF\xBB\xBFnop", {" \xEF\xBB\xBFnop"}},
      {"\xEF\xBBnop", {"\xEF\xBBnop"}},
      {"\xEF\xBB\xBF\xEF\xBB\xBFnop", {"\xEF\xBB\xBFnop"}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> numbers;
    EXPECT_EQ(SplitAll(c.m_strText, numbers), c.m_lines) << c.m_strText;
  }
}

TEST(LineSplitter, AnEmptyFileHasNoLine) {
  test::CTempDir dir;
  test::WriteFile(dir.File("empty.asm"), "");
  std::vector<int32_t> numbers;
  EXPECT_TRUE(SplitAll(ReadText(dir.File("empty.asm")), numbers).empty());
}

// A stream that fails after some bytes: the lines read whole before the
// failure, then no more, with the stream's reason.
TEST(SourceReader, AFailedReadEndsTheLinesWithItsReason) {
  struct CFailCase {
    const char* m_szName;
    std::string m_strReadable;
    std::vector<std::string> m_lines;
  };
  const CFailCase cases[] = {
      {"in the middle of a line", "one\ntwo\nthr", {"one", "two"}},
      {"at a line end", "one\ntwo\n", {"one", "two"}},
      {"before any byte", "", {}},
      // However long, a line cut short by the failure is not the line written.
      {"in the rest of a long line", "one\n" + std::string(300, 'x'), {"one"}},
  };
  for (const CFailCase& testCase : cases) {
    SCOPED_TRACE(testCase.m_szName);
    std::FILE* stream = test::OpenFailingStream(testCase.m_strReadable, EIO);
    ASSERT_NE(stream, nullptr);
    CSourceReader reader;
    reader.Adopt(stream);
    std::string text;
    EXPECT_FALSE(reader.ReadAll(text));
    EXPECT_EQ(reader.GetError(), EIO);
    std::vector<int32_t> numbers;
    EXPECT_EQ(SplitAll(text, numbers), testCase.m_lines);
  }
}

TEST(SourceReader, OpenTellsWhyItFailed) {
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
