// The four EPROM image files, written from the placed memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/image_layout.h"
#include "driver/console.h"
#include "driver/output_set.h"

namespace epromasm {

// The image file names: the output base and each extension.
std::array<std::string, IMAGE_FILE_COUNT> ImageFileNames(const std::string& base);

// Writes each file's bytes, in file order, into a file of `outputs` for its
// name, and gives their indices there; false when a file cannot be created
// or written, and the console has been told which.
bool WriteImageFiles(COutputSet& outputs, const std::array<std::string, IMAGE_FILE_COUNT>& names,
                     const std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT>& files,
                     std::array<size_t, IMAGE_FILE_COUNT>& indices, CConsole& console);

}  // namespace epromasm
