// The four EPROM image files, written from the placed memory.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/image_layout.h"

namespace epromasm {

// The image file names: the output base and each extension.
std::array<std::string, IMAGE_FILE_COUNT> ImageFileNames(const std::string& base);

// Writes each file's bytes to its name, in file order; false when a file
// cannot be opened or written, and `out` has been told which.
bool WriteImageFiles(const std::array<std::string, IMAGE_FILE_COUNT>& names,
                     const std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT>& files,
                     std::ostream& out);

}  // namespace epromasm
