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

// The image file that holds `address` of a memory of `memorySize` bytes.
constexpr size_t ImageFileOf(size_t address, size_t memorySize) {
  return (address >= memorySize / 2 ? 2 : 0) + address % 2;
}

// The memory address that byte `offset` of image file `file` holds, each
// file holding `fileSize` bytes.
constexpr size_t MemoryAddress(size_t file, size_t offset, size_t fileSize) {
  return (file / 2) * 2 * fileSize + 2 * offset + file % 2;
}

// The bytes of each image file, in file order, from the whole memory.
inline std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> SplitImage(
    std::span<const uint8_t> memory) {
  std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> files;
  if (memory.size() % (2 * IMAGE_FILE_COUNT) == 0) {  // every EPROM size: files alike
    const size_t fileSize = memory.size() / IMAGE_FILE_COUNT;
    for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
      files[file].resize(fileSize);
      for (size_t offset = 0; offset < fileSize; ++offset) {
        files[file][offset] = memory[MemoryAddress(file, offset, fileSize)];
      }
    }
    return files;
  }
  for (std::vector<uint8_t>& file : files) {
    file.reserve(memory.size() / IMAGE_FILE_COUNT);
  }
  for (size_t address = 0; address < memory.size(); ++address) {
    files[ImageFileOf(address, memory.size())].push_back(memory[address]);
  }
  return files;
}

}  // namespace epromasm
