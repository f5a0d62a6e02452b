// The output stage: the code placed into the EPROM image, the listing rows,
// and the image written into the four EPROM files.
#pragma once

#include <ostream>

#include "driver/assembly.h"

namespace epromasm {

// False when an image file could not be opened or written; the console has
// been told which.
bool RunOutputStage(CAssembly& run, std::ostream& out);

}  // namespace epromasm
