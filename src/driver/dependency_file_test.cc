// The rule for make: its two parts, and names as make reads them.
#include "driver/dependency_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
