#include "driver/output_stage.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "driver/listing.h"

namespace {

constexpr int IMAGE_FILE_COUNT = 4;
// In the order they are opened: lower half even and odd, upper half even and odd.
constexpr std::array<const char*, IMAGE_FILE_COUNT> IMAGE_EXTENSIONS = {".t7", ".p7", ".u7", ".r7"};
constexpr uint8_t ERASED_BYTE = 0xFF;
// An image file is a few kilobytes; its buffer need not be larger.
constexpr size_t IMAGE_BUFFER = 4096;

// Lays each line's code into the image at its placement address and writes
// the listing rows; both count addresses from the origins and lengths.
void PlaceLines(CAssembly& run, std::vector<uint8_t>& image, epromasm::CMapInput* map) {
  const int32_t size = run.m_nEpromSize;
  const std::string exceeds = AddressExceedsMessage(size);
  int32_t address = 0;
  for (int32_t i = 0; i < run.m_lines.GetSize(); ++i) {
    const CSourceLine& line = run.m_lines.ElementAt(i);
    const int32_t sourceLine = run.m_sourceLineNumbers[i];
    // Warnings are shown like errors: each one is about the program burnt.
    if (line.GetStatus() != LINE_OK || !line.GetError().empty()) {
      WriteMessageLine(run.m_listing, line.GetError());
      if (line.GetStatus() == LINE_OK) {
        run.m_diagnostics.AddWarning(sourceLine, line.GetError());
      } else {
        run.m_diagnostics.AddError(sourceLine, line.GetError());
      }
    }
    if (line.GetOrigin() != -1) {
      address = line.GetOrigin();
    }
    WriteAddressField(run.m_listing, address);
    for (int32_t j = 0; j < line.GetLength(); ++j) {
      const int32_t byteAddress = AddToAddress(address, j);
      if (byteAddress < 0) {
        WriteMessageLine(run.m_listing, ADDRESS_BELOW_ZERO_MESSAGE);
        run.m_diagnostics.AddError(sourceLine, ADDRESS_BELOW_ZERO_MESSAGE);
      } else if (byteAddress >= size) {
        WriteMessageLine(run.m_listing, exceeds);
        run.m_diagnostics.AddError(sourceLine, exceeds);
      } else {
        image[byteAddress] = line.GetCode()[j];
        if (map != nullptr) {
          map->m_nOwnerLines[static_cast<size_t>(byteAddress)] = sourceLine;
        }
      }
    }
    WriteRowEnd(run.m_listing, line);
    address = AddToAddress(address, line.GetLength());
  }
}

// Byte by byte in address order: each half alternates between its even and
// its odd file.
bool WriteImage(CAssembly& run, const std::vector<uint8_t>& image,
                std::array<COutputFile, IMAGE_FILE_COUNT>& files, std::ostream& out,
                epromasm::CMapInput* map) {
  const int32_t half = run.m_nEpromSize / 2;
  for (int32_t address = 0; address < run.m_nEpromSize; ++address) {
    const int file = (address >= half ? 2 : 0) + (address & 1);
    files[file].WriteChar(static_cast<char>(image[address]));
    if (map != nullptr) {
      map->m_byFiles[static_cast<size_t>(file)].push_back(image[address]);
    }
  }
  for (int file = 0; file < IMAGE_FILE_COUNT; ++file) {
    if (!files[file].Close()) {
      out << "Couldn't write to file: " << run.m_strOutputBase << IMAGE_EXTENSIONS[file] << ": "
          << std::strerror(files[file].GetError()) << "\n";
      for (int later = file + 1; later < IMAGE_FILE_COUNT; ++later) {
        files[later].Abandon();
      }
      return false;
    }
  }
  return true;
}

}  // namespace

bool RunOutputStage(CAssembly& run, std::ostream& out, epromasm::CMapInput* map) {
  std::array<COutputFile, IMAGE_FILE_COUNT> files;
  for (int file = 0; file < IMAGE_FILE_COUNT; ++file) {
    const std::string name = run.m_strOutputBase + IMAGE_EXTENSIONS[file];
    if (map != nullptr) {
      map->m_strFileNames[static_cast<size_t>(file)] = name;
    }
    if (!files[file].Open(name, "wb", IMAGE_BUFFER)) {
      out << "Couldn't open output file: " << name << ": " << std::strerror(files[file].GetError())
          << "\n";
      return false;
    }
  }
  // Bytes that no line writes read as an erased EPROM.
  std::vector<uint8_t> image(static_cast<size_t>(run.m_nEpromSize), ERASED_BYTE);
  if (map != nullptr) {
    map->m_nEpromSize = run.m_nEpromSize;
    map->m_nOwnerLines.assign(image.size(), 0);
  }
  PlaceLines(run, image, map);
  return WriteImage(run, image, files, out, map);
}
