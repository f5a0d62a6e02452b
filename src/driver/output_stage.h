// The output stage: the code placed into the EPROM image, the listing rows,
// and the image written into the four EPROM files.
#pragma once

#include <ostream>

#include "driver/assembly.h"
#include "driver/memory_map.h"

namespace epromasm {

// False when an image file could not be opened or written; the console has
// been told which. A map, when given, receives the owner line of every
// placed address and the bytes of every image file.
bool RunOutputStage(CAssembly& run, std::ostream& out, CMapInput* map = nullptr);

}  // namespace epromasm
