/*
 * Renders the memory map text from a filled CMapInput, with no file access or state kept between
 * calls. FormatMemoryMap writes a row for each image file, then a row for each run that
 * FindPlacedRuns derives from the owner lines. Placed counts and runs come from the owner lines,
 * while both checksums come from the file bytes, so the caller must fill the two from the same
 * image. The CRC table is built at compile time.
 */
#include "driver/memory_map.h"

#include <algorithm>
#include <string_view>

#include "common/hex.h"

namespace epromasm {

namespace {

constexpr uint32_t CRC_POLYNOMIAL = 0xEDB88320u;

// Entry n is what eight single-bit CRC steps make of n, so Crc32 can take a whole byte per lookup.
// For n = 128, seven shifts leave 1 and the eighth step yields the polynomial itself.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t value = n;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1u) != 0 ? CRC_POLYNOMIAL ^ (value >> 1) : value >> 1;
    }
    table[n] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> CRC_TABLE = MakeCrcTable();

// printf's "%-*s": the text, then blanks up to the width.
void AppendLeft(std::string& text, std::string_view field, size_t width) {
  text += field;
  // The min keeps the unsigned subtraction from wrapping when the field is wider than the column;
  // such a field is written whole, without blanks.
  text.append(width - std::min(width, field.size()), ' ');
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : bytes) {
    crc = CRC_TABLE[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

uint16_t ByteSum16(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (uint8_t byte : bytes) {
    sum += byte;
  }
  // Unsigned overflow of the 32-bit sum does no harm, since 65536 divides 2^32 and the low 16 bits
  // stay exact.
  return static_cast<uint16_t>(sum & 0xFFFFu);
}

std::vector<CPlacedRun> FindPlacedRuns(std::span<const int32_t> ownerLines) {
  std::vector<CPlacedRun> runs;
  bool inRun = false;
  for (size_t address = 0; address < ownerLines.size(); ++address) {
    const int32_t line = ownerLines[address];
    if (line == 0) {
      // Only an unowned address ends a run; a change of line does not. Owners {2, 2, 0, 7} give
      // the runs 0 to 1 and 3 to 3.
      inRun = false;
      continue;
    }
    const int32_t here = static_cast<int32_t>(address);
    if (!inRun) {
      runs.push_back(CPlacedRun{here, here, line, line});
      inRun = true;
      continue;
    }
    // Overlapping origins can put a later line's bytes before an earlier
    // line's, so the run's lines are a minimum and a maximum.
    CPlacedRun& run = runs.back();
    run.m_nLastAddress = here;
    run.m_nFirstLine = std::min(run.m_nFirstLine, line);
    run.m_nLastLine = std::max(run.m_nLastLine, line);
  }
  return runs;
}

std::string FormatMemoryMap(const CMapInput& input) {
  const int32_t size = input.m_nEpromSize;
  const int32_t perFile = size / static_cast<int32_t>(IMAGE_FILE_COUNT);
  size_t nameWidth = 4;  // "File"
  for (const std::string& name : input.m_strFileNames) {
    nameWidth = std::max(nameWidth, name.size());
  }

  std::string text = "Memory map: EPROM size ";
  AppendDecimal(text, size);
  text += ", ";
  AppendDecimal(text, perFile);
  text += " bytes in each file\n";
  AppendLeft(text, "File", nameWidth);
  text += "  Holds           Placed  Free  Sum16  CRC-32\n";
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    const auto fileSize = static_cast<size_t>(perFile);
    const auto first = static_cast<int32_t>(MemoryAddress(file, 0, fileSize));
    const auto last = static_cast<int32_t>(MemoryAddress(file, fileSize - 1, fileSize));
    int32_t placed = 0;
    // Even and odd addresses go to different files, so one file's bytes lie two apart and both
    // ends are included.
    for (int32_t address = first; address <= last; address += 2) {
      const size_t index = static_cast<size_t>(address);
      // Addresses beyond the end of the owner lines count as free.
      if (index < input.m_nOwnerLines.size() && input.m_nOwnerLines[index] != 0) {
        ++placed;
      }
    }
    const std::vector<uint8_t>& bytes = input.m_byFiles[file];
    // "%-*s  %-4s %04x-%04x  %6d  %4d  %04x   %08x"
    AppendLeft(text, input.m_strFileNames[file], nameWidth);
    text += "  ";
    AppendLeft(text, file % 2 == 0 ? "even" : "odd", 4);
    text += ' ';
    AppendHex(text, static_cast<uint32_t>(first), 4);
    text += '-';
    AppendHex(text, static_cast<uint32_t>(last), 4);
    text += "  ";
    AppendDecimal(text, placed, 6);
    text += "  ";
    AppendDecimal(text, perFile - placed, 4);
    text += "  ";
    AppendHex(text, ByteSum16(bytes), 4);
    text += "   ";
    AppendHex(text, Crc32(bytes), 8);
    text += '\n';
  }

  const std::vector<CPlacedRun> runs = FindPlacedRuns(input.m_nOwnerLines);
  text += "\n";
  if (runs.empty()) {
    return text + "No line placed a byte.\n";
  }
  text += "Run  First  Last  Size  First line  Last line\n";
  for (size_t i = 0; i < runs.size(); ++i) {
    const CPlacedRun& run = runs[i];
    // "%3zu  %04x   %04x  %4d  %10d  %9d"
    AppendDecimal(text, static_cast<int64_t>(i + 1), 3);
    text += "  ";
    AppendHex(text, static_cast<uint32_t>(run.m_nFirstAddress), 4);
    text += "   ";
    AppendHex(text, static_cast<uint32_t>(run.m_nLastAddress), 4);
    text += "  ";
    // Both ends belong to the run, hence the 1: addresses 0 to 2 make 3 bytes.
    AppendDecimal(text, int64_t{run.m_nLastAddress} - run.m_nFirstAddress + 1, 4);
    text += "  ";
    AppendDecimal(text, run.m_nFirstLine, 10);
    text += "  ";
    AppendDecimal(text, run.m_nLastLine, 9);
    text += '\n';
  }
  return text;
}

}  // namespace epromasm
