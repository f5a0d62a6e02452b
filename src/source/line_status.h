// What a line's record says about the line's problems.
#pragma once

#include <cstdint>

namespace epromasm {

enum class LineStatus : int32_t {
  LINE_OK = 0,           // no error; a warning text may still be present
  LINE_RANGE_ERROR = 1,  // an immediate value too large
  LINE_ERROR = 2,        // any other error
};

}  // namespace epromasm
