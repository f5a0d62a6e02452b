/*
 * Creates the image files through the output set, hands each its bytes, then closes them in the
 * same order. No file is closed here before all are created, and the first failure ends the work
 * with a message on standard output.
 */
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

bool WriteImageFiles(COutputSet& outputs, const std::array<std::string, IMAGE_FILE_COUNT>& names,
                     const std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT>& files,
                     std::array<size_t, IMAGE_FILE_COUNT>& indices, CConsole& console) {
  std::array<COutputFile, IMAGE_FILE_COUNT> outputFiles;
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    int error = 0;
    // One write a file, straight from its bytes: a buffer smaller than the
    // file is passed by.
    indices[file] = outputs.Create(names[file], outputFiles[file], 0, error);
    // The index is stored before this check, so a failed file leaves NO_FILE in its entry and
    // later entries keep what the caller put there.
    if (indices[file] == COutputSet::NO_FILE) {
      console.Out(OutputOpenFailedMessage(names[file], std::strerror(error)));
      return false;
    }
    const std::vector<uint8_t>& bytes = files[file];
    outputFiles[file].Write(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    // Failed writes are reported here too, with the error the file kept.
    if (!outputFiles[file].Close()) {
      console.Out(WriteFailedMessage(names[file], std::strerror(outputFiles[file].GetError())));
      return false;
    }
  }
  return true;
}

}  // namespace epromasm
