// How a program memory is split over the four EPROM image files: what the
// assembler writes and the disassembler reads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace epromasm {

// The two program memory sizes, in bytes; each image file holds a quarter.
inline constexpr int32_t EPROM_DEFAULT_SIZE = 8192;
inline constexpr int32_t EPROM_LARGE_SIZE = 16384;

// In the order of the memory: the lower half's even and odd addresses, then
// the upper half's.
inline constexpr std::array<std::string_view, 4> IMAGE_FILE_EXTENSIONS = {".t7", ".p7", ".u7",
                                                                          ".r7"};
inline constexpr size_t IMAGE_FILE_COUNT = IMAGE_FILE_EXTENSIONS.size();

// A cell that no line wrote reads as an erased EPROM.
inline constexpr uint8_t ERASED_BYTE = 0xFF;

// The memory address that byte `offset` of image file `file` holds, each
// file holding `fileSize` bytes.
constexpr size_t MemoryAddress(size_t file, size_t offset, size_t fileSize) {
  return (file / 2) * 2 * fileSize + 2 * offset + file % 2;
}

// The bytes of each image file, in file order, from the whole memory.
inline std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> SplitImage(
    std::span<const uint8_t> memory) {
  // Each file is every other address of one half: a strided copy.
  std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> files;
  const size_t half = memory.size() / 2;
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    const size_t low = file < 2 ? 0 : half;
    const size_t high = file < 2 ? half : memory.size();
    const size_t first = low + (low % 2 == file % 2 ? 0 : 1);  // the half's first of this parity
    const size_t size = first < high ? (high - first + 1) / 2 : 0;
    files[file].resize(size);
    uint8_t* const bytes = files[file].data();
    for (size_t offset = 0; offset < size; ++offset) {
      bytes[offset] = memory[first + 2 * offset];
    }
  }
  return files;
}

}  // namespace epromasm
