// The append-only block array: elements across blocks, stable references,
// copies of their own.
#include "common/block_array.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using epromasm::CBlockArray;

// Shift 2 makes blocks of four, so eleven elements fill two blocks and start a third, and the
// array's vector of block pointers has to grow.
TEST(BlockArray, KeepsElementsInOrderAcrossBlocksAndNeverMovesThem) {
  CBlockArray<std::string, 2> array;  // blocks of four
  EXPECT_TRUE(array.empty());
  const std::string& first = array.push_back("0");
  const std::string* firstAddress = &first;
  for (int i = 1; i < 11; ++i) {
    EXPECT_EQ(array.push_back(std::to_string(i)), std::to_string(i));
  }
  ASSERT_EQ(array.size(), 11u);
  for (size_t i = 0; i < array.size(); ++i) {
    EXPECT_EQ(array[i], std::to_string(i)) << i;
  }
  // Growth moves only the block pointers, so element 0 keeps its address.
  EXPECT_EQ(&array[0], firstAddress);
  EXPECT_EQ(first, "0");
}

TEST(BlockArray, CopiesAreIndependentOfTheirSource) {
  CBlockArray<int, 1> original;  // blocks of two
  for (int i = 0; i < 5; ++i) {
    original.push_back(i);
  }
  // Five elements leave the third block half full, so both later pushes land at index 5; a shared
  // block would show one value in both arrays.
  CBlockArray<int, 1> copy = original;
  original[0] = 100;
  original.push_back(5);
  copy.push_back(50);
  ASSERT_EQ(copy.size(), 6u);
  EXPECT_EQ(copy[0], 0);
  EXPECT_EQ(copy[5], 50);
  EXPECT_EQ(original[5], 5);

  CBlockArray<int, 1> assigned;
  assigned.push_back(7);
  // The 7 must go: were it kept, the size would be 7.
  assigned = copy;
  copy[1] = 200;
  ASSERT_EQ(assigned.size(), 6u);
  EXPECT_EQ(assigned[1], 1);
  EXPECT_EQ(assigned[5], 50);
}

}  // namespace
