// Reading the four EPROM image files back into one program memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/image_layout.h"

namespace epromasm {

// The two sizes an image file has: a quarter of either memory.
inline constexpr size_t IMAGE_FILE_SMALL = EPROM_DEFAULT_SIZE / 4;
inline constexpr size_t IMAGE_FILE_LARGE = EPROM_LARGE_SIZE / 4;

// The program memory the four files hold, or why they cannot be read as one;
// every file's problem is listed.
struct CImageSet {
  std::vector<uint8_t> m_byMemory;  // empty when there are problems
  size_t m_nFileSize = 0;           // of each file, when they could be read
  std::vector<std::string> m_problems;
};

// Reads BASE.t7, BASE.p7, BASE.u7 and BASE.r7.
CImageSet ReadImageSet(const std::string& base);

// Reads one image file from `file`, open for reading, and closes it: false,
// with a problem named after `name` in `problems`, when the read fails or
// the file is not of an image's size. ReadImageSet reads each file so.
bool ReadImageStream(std::FILE* file, const std::string& name, std::vector<uint8_t>& bytes,
                     std::vector<std::string>& problems);

}  // namespace epromasm
