// How a memory splits over the four image files.
#include "common/image_layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace epromasm;
using FFiles = std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT>;

std::vector<uint8_t> Memory(size_t size) {
  std::vector<uint8_t> memory(size);
  std::iota(memory.begin(), memory.end(), uint8_t{0});
  return memory;
}

TEST(SplitImage, EvenAndOddAddressesOfEachHalf) {
  EXPECT_EQ(SplitImage(Memory(16)),
            (FFiles{{{0, 2, 4, 6}, {1, 3, 5, 7}, {8, 10, 12, 14}, {9, 11, 13, 15}}}));
}

// A size that is not a whole number of pairs per file still puts each byte
// in its half's file of its address's parity.
TEST(SplitImage, ASizeOfUnequalFiles) {
  EXPECT_EQ(SplitImage(Memory(6)), (FFiles{{{0, 2}, {1}, {4}, {3, 5}}}));
  EXPECT_EQ(SplitImage(Memory(0)), FFiles{});
}

}  // namespace
