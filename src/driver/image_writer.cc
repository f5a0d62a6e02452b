#include "driver/image_writer.h"

#include <cstring>
#include <string_view>

#include "common/messages.h"
#include "driver/output_file.h"

namespace epromasm {

std::array<std::string, IMAGE_FILE_COUNT> ImageFileNames(const std::string& base) {
  std::array<std::string, IMAGE_FILE_COUNT> names;
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    names[file] = base + std::string(IMAGE_FILE_EXTENSIONS[file]);
  }
  return names;
}

bool WriteImageFiles(const std::array<std::string, IMAGE_FILE_COUNT>& names,
                     const std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT>& files,
                     std::ostream& out) {
  // All four are opened before any byte is written: a name that cannot be
  // created ends the writing before any file holds part of an image.
  std::array<COutputFile, IMAGE_FILE_COUNT> outputs;
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    // One write a file: the buffer holds the whole of it.
    if (!outputs[file].Open(names[file], "wb", files[file].size())) {
      out << OutputOpenFailedMessage(names[file], std::strerror(outputs[file].GetError()));
      return false;
    }
  }
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    const std::vector<uint8_t>& bytes = files[file];
    outputs[file].Write(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    if (!outputs[file].Close()) {
      out << WriteFailedMessage(names[file], std::strerror(outputs[file].GetError()));
      for (size_t later = file + 1; later < IMAGE_FILE_COUNT; ++later) {
        outputs[later].Abandon();
      }
      return false;
    }
  }
  return true;
}

}  // namespace epromasm
