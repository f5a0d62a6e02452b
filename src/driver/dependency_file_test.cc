// The rule for make: its two parts, and names as make reads them.
#include "driver/dependency_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "test_util.h"

namespace {

using epromasm::DependencyRule;
using epromasm::EscapeForMake;

TEST(DependencyRule, TargetsThenFilesThenAnEmptyRuleForEachIncludedFile) {
  EXPECT_EQ(DependencyRule({"src/main.asm.out", "src/main.asm.t7"},
                           {"src/main.asm", "src/lib/io.asm", "src/font.bin", "other/common.asm"}),
            "src/main.asm.out src/main.asm.t7: src/main.asm src/lib/io.asm src/font.bin "
            "other/common.asm\n"
            "\n"
            "src/lib/io.asm:\n"
            "\n"
            "src/font.bin:\n"
            "\n"
            "other/common.asm:\n");
  // The source alone has no rule of its own: removing it must stop make.
  EXPECT_EQ(DependencyRule({"p.asm.out"}, {"p.asm"}), "p.asm.out: p.asm\n");
}

TEST(DependencyRule, DollarHashAndBlankAreEscapedElsewhereNothing) {
  struct CCase {
    const char* m_szName;
    const char* m_szEscaped;
  };
  const CCase cases[] = {
      {"plain/name.asm", "plain/name.asm"},
      {"$x", "$$x"},
      {"a#b", "a\\#b"},
      {"my file.asm", "my\\ file.asm"},
      {"$$ # ", "$$$$\\ \\#\\ "},
      // Only those three: a tab, a colon, a backslash and a percent sign stay.
      {"a\tb:c\\d%e", "a\tb:c\\d%e"},
  };
  for (const CCase& testCase : cases) {
    EXPECT_EQ(EscapeForMake(testCase.m_szName), testCase.m_szEscaped) << testCase.m_szName;
  }
  EXPECT_EQ(DependencyRule({"a b.out"}, {"a b", "$.bin"}), "a\\ b.out: a\\ b $$.bin\n\n$$.bin:\n");
}

}  // namespace

namespace {

using epromasm::FileHolds;

// A file need not be written again only when it is a regular file of
// exactly those bytes.
TEST(FileHolds, OnlyARegularFileOfExactlyTheBytes) {
  test::CTempDir dir;
  const std::string rule = "a.out: a.asm\n";
  struct CCase {
    const char* m_pName;
    std::string m_strHeld;  // empty: no file of that name
    bool m_bHolds;
  };
  const std::vector<CCase> cases = {
      {"same", rule, true},           {"other bytes, same size", "b.out: a.asm\n", false},
      {"longer", rule + "\n", false}, {"shorter", rule.substr(0, rule.size() - 1), false},
      {"empty", "", false},
  };
  for (const CCase& c : cases) {
    const std::string name = dir.File(c.m_pName);
    test::WriteFile(name, c.m_strHeld);
    EXPECT_EQ(FileHolds(name, rule), c.m_bHolds) << c.m_pName;
  }
  EXPECT_FALSE(FileHolds(dir.File("none"), rule));
  std::filesystem::create_directory(dir.Path() / "folder");
  EXPECT_FALSE(FileHolds(dir.File("folder"), rule));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(FileHolds(dir.File("fifo"), rule));
  // A link is replaced by a file of the run's own, as every output is.
  std::filesystem::create_symlink(dir.File("same"), dir.Path() / "link");
  EXPECT_FALSE(FileHolds(dir.File("link"), rule));
}

// A run whose rule is the one in place leaves that file alone (its inode);
// one whose rule changed puts a new file in place.
TEST(FileHolds, ARunRewritesTheRuleOnlyWhenItChanged) {
  test::CTempDir dir;
  const std::string source = dir.File("p.asm");
  const std::string depfile = dir.File("p.d");
  test::WriteFile(source, "\t.INCLUDE \"a.asm\"\n");
  test::WriteFile(dir.File("a.asm"), "\tnop\n");
  test::WriteFile(dir.File("b.asm"), "\tclr\n");
  const auto run = [&] {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(epromasm::RunAssembler({"epromasm", "--depfile=" + depfile, source}, out, err), 0)
        << err.str();
  };
  const auto inode = [&] {
    struct stat status {};
    EXPECT_EQ(stat(depfile.c_str(), &status), 0);
    return status.st_ino;
  };
  run();
  const std::string first = test::ReadFile(depfile);
  const ino_t written = inode();
  run();
  EXPECT_EQ(inode(), written);
  EXPECT_EQ(test::ReadFile(depfile), first);
  test::WriteFile(source, "\t.INCLUDE \"b.asm\"\n");
  run();
  EXPECT_NE(inode(), written);
  EXPECT_NE(test::ReadFile(depfile).find(dir.File("b.asm")), std::string::npos);
}

}  // namespace
