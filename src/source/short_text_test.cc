/*
 * Checks CShortText with eight inline characters, so that a text of up to 8 sits in the object and
 * one of 9 or 40 on the heap. Each test takes its texts from TextOfLength and runs over LENGTHS,
 * which sends construction, copying, moving and self-assignment through both storage forms.
 */
#include "source/short_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using CText = CShortText<8>;

// Lengths around the inline room: the copy and move rules differ on each side.
const size_t LENGTHS[] = {0, 1, 7, 8, 9, 40};

// Letters in sequence, so that a lost or shifted character shows. Length 7 gives a, NUL, c, d, e,
// f, g; the NUL would end a copy that stopped at a terminator.
std::string TextOfLength(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += static_cast<char>('a' + i % 26);
  }
  if (length > 2) {
    text[1] = '\0';  // a NUL is an ordinary character
  }
  return text;
}

TEST(ShortText, HoldsEveryLengthExactly) {
  for (size_t length : LENGTHS) {
    const std::string expected = TextOfLength(length);
    const CText text(expected);
    EXPECT_EQ(text.View(), expected) << length;
    EXPECT_EQ(text.Size(), length);
    EXPECT_EQ(text.Empty(), length == 0);
  }
}

TEST(ShortText, CopiesShareNothing) {
  for (size_t length : LENGTHS) {
    const std::string expected = TextOfLength(length);
    CText original(expected);
    CText copied(original);
    CText assigned(std::string_view("something else entirely, long"));
    assigned = original;
    // Changing the original last shows whether a copy still leans on its buffer, which this
    // assignment frees for lengths 9 and 40.
    original = std::string_view("x");
    EXPECT_EQ(copied.View(), expected) << length;
    EXPECT_EQ(assigned.View(), expected) << length;
    EXPECT_EQ(original.View(), "x");
  }
}

TEST(ShortText, MovesLeaveTheSourceEmpty) {
  for (size_t length : LENGTHS) {
    const std::string expected = TextOfLength(length);
    CText source(expected);
    CText moved(std::move(source));
    EXPECT_EQ(moved.View(), expected) << length;
    EXPECT_TRUE(source.Empty());

    CText target(std::string_view("a previous text that lives on the heap"));
    target = std::move(moved);
    EXPECT_EQ(target.View(), expected) << length;
    EXPECT_TRUE(moved.Empty());
  }
}

TEST(ShortText, SelfAssignmentKeepsTheText) {
  for (size_t length : LENGTHS) {
    const std::string expected = TextOfLength(length);
    CText text(expected);
    const CText& alias = text;
    text = alias;
    EXPECT_EQ(text.View(), expected) << length;
    // The view points into the buffer being replaced, so the assignment has to copy the characters
    // before it releases the old ones.
    text = text.View();  // assigning its own characters
    EXPECT_EQ(text.View(), expected) << length;
  }
}

}  // namespace
