// Reading the four EPROM image files back into one program memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace epromasm {

// In the order of the memory: lower half even and odd addresses, then the
// upper half the same way.
inline constexpr std::array<std::string_view, 4> IMAGE_FILE_EXTENSIONS = {".t7", ".p7", ".u7",
                                                                          ".r7"};
// The two sizes an image file has: a quarter of 8192 or of 16384 bytes.
inline constexpr size_t IMAGE_FILE_SMALL = 2048;
inline constexpr size_t IMAGE_FILE_LARGE = 4096;

// The program memory the four files hold, or why they cannot be read as one;
// every file's problem is listed.
struct CImageSet {
  std::vector<uint8_t> m_byMemory;  // empty when there are problems
  size_t m_nFileSize = 0;           // of each file, when they could be read
  std::vector<std::string> m_problems;
};

// Reads BASE.t7, BASE.p7, BASE.u7 and BASE.r7.
CImageSet ReadImageSet(const std::string& base);

// The memory address that byte `offset` of image file `file` (0 to 3) holds.
size_t MemoryAddress(size_t file, size_t offset, size_t fileSize);

}  // namespace epromasm
