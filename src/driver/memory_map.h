// The memory map: what each image file holds and where the code lies, for
// checking an EPROM after it is burnt.
//
// Layout (addresses, sums and CRCs in lower-case hexadecimal, counts in
// decimal):
//
//   Memory map: EPROM size 8192, 2048 bytes in each file
//   File         Holds           Placed  Free  Sum16  CRC-32
//   prog.asm.t7  even 0000-0ffe       2  2046  f621   e45e298d
//   ...one line for each of the four files...
//
//   Run  First  Last  Size  First line  Last line
//     1  0000   0002     3           1          2
//   ...one line for each run of consecutive placed addresses...
//
// "Placed" counts the addresses of the file that a line wrote, "Free" the
// others. Sum16 is the sum of the file's bytes modulo 65536 and CRC-32 the
// zlib checksum of the file, both of the bytes as written. A run's lines are
// the lowest and the highest source line whose bytes it holds. A source
// that places nothing gets "No line placed a byte." instead of the runs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/image_layout.h"

namespace epromasm {

struct CMapInput {
  int32_t m_nEpromSize = 0;
  // In image-file order: lower half even and odd, upper half even and odd.
  std::array<std::string, IMAGE_FILE_COUNT> m_strFileNames;
  std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> m_byFiles;  // the bytes as written
  // For every address of the image: the source line whose byte lies there,
  // 0 where no line placed one.
  std::vector<int32_t> m_nOwnerLines;
};

// A stretch of consecutive placed addresses.
struct CPlacedRun {
  int32_t m_nFirstAddress = 0;
  int32_t m_nLastAddress = 0;
  int32_t m_nFirstLine = 0;
  int32_t m_nLastLine = 0;
};

// The zlib CRC-32: reflected polynomial 0xEDB88320, initial value and final
// exclusive-or 0xFFFFFFFF.
uint32_t Crc32(std::span<const uint8_t> bytes);
// The sum of the bytes modulo 65536.
uint16_t ByteSum16(std::span<const uint8_t> bytes);

// The runs in address order, from the owner line of every address.
std::vector<CPlacedRun> FindPlacedRuns(std::span<const int32_t> ownerLines);

std::string FormatMemoryMap(const CMapInput& input);

}  // namespace epromasm
