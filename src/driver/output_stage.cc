#include "driver/output_stage.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/messages.h"
#include "driver/listing.h"

namespace epromasm {

namespace {

// An image file is a few kilobytes; its buffer need not be larger.
constexpr size_t IMAGE_BUFFER = 4096;

std::string ImageFileName(const CAssembly& run, size_t file) {
  return run.m_strOutputBase + std::string(IMAGE_FILE_EXTENSIONS[file]);
}

// Lays each line's code into the image at the address the first pass gave
// it, and writes the listing rows.
void PlaceLines(CAssembly& run, std::vector<uint8_t>& image, CMapInput* map) {
  const int32_t size = run.m_nEpromSize;
  const std::string exceeds = AddressExceedsMessage(size);
  std::vector<bool> placed(image.size(), false);
  for (const CSourceLine& line : run.m_lines) {
    const int32_t sourceLine = line.GetSourceLine();
    // Warnings are shown like errors: each one is about the program burnt.
    if (line.GetStatus() != LineStatus::LINE_OK || !line.GetError().empty()) {
      WriteMessageLine(run.m_listing, line.GetError());
      if (line.GetStatus() == LineStatus::LINE_OK) {
        run.m_diagnostics.AddWarning(sourceLine, line.GetError());
      } else {
        run.m_diagnostics.AddError(sourceLine, line.GetError());
      }
    }
    const int32_t address = line.GetAddress();
    WriteAddressField(run.m_listing, address);
    const std::span<const uint8_t> code = line.GetCode();
    for (size_t j = 0; j < code.size(); ++j) {
      const int32_t byteAddress = AddToAddress(address, j);
      if (byteAddress < 0) {
        WriteMessageLine(run.m_listing, ADDRESS_BELOW_ZERO_MESSAGE);
        run.m_diagnostics.AddError(sourceLine, ADDRESS_BELOW_ZERO_MESSAGE);
      } else if (byteAddress >= size) {
        WriteMessageLine(run.m_listing, exceeds);
        run.m_diagnostics.AddError(sourceLine, exceeds);
      } else {
        // The later byte wins, as it always did; but two lines meant for one
        // cell is seldom what the author meant.
        const auto cell = static_cast<size_t>(byteAddress);
        if (placed[cell]) {
          const std::string warning = OverlapMessage(byteAddress);
          WriteMessageLine(run.m_listing, warning);
          run.m_diagnostics.AddWarning(sourceLine, warning);
        }
        image[cell] = code[j];
        placed[cell] = true;
        if (map != nullptr) {
          map->m_nOwnerLines[cell] = sourceLine;
        }
      }
    }
    WriteRowEnd(run.m_listing, line);
  }
}

// Byte by byte in address order, each to the file that holds it.
bool WriteImage(CAssembly& run, const std::vector<uint8_t>& image,
                std::array<COutputFile, IMAGE_FILE_COUNT>& files, std::ostream& out,
                CMapInput* map) {
  for (size_t address = 0; address < image.size(); ++address) {
    const size_t file = ImageFileOf(address, image.size());
    files[file].WriteChar(static_cast<char>(image[address]));
    if (map != nullptr) {
      map->m_byFiles[file].push_back(image[address]);
    }
  }
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    if (!files[file].Close()) {
      out << WriteFailedMessage(ImageFileName(run, file), std::strerror(files[file].GetError()));
      for (size_t later = file + 1; later < IMAGE_FILE_COUNT; ++later) {
        files[later].Abandon();
      }
      return false;
    }
  }
  return true;
}

}  // namespace

bool RunOutputStage(CAssembly& run, std::ostream& out, CMapInput* map) {
  std::array<COutputFile, IMAGE_FILE_COUNT> files;
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    const std::string name = ImageFileName(run, file);
    if (map != nullptr) {
      map->m_strFileNames[file] = name;
    }
    if (!files[file].Open(name, "wb", IMAGE_BUFFER)) {
      out << OutputOpenFailedMessage(name, std::strerror(files[file].GetError()));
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

}  // namespace epromasm
