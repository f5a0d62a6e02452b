// How a line used a label; the label report names each kind.
#pragma once

#include <cstdint>

namespace epromasm {

enum class RefKind : uint8_t {
  REF_IMMEDIATE = 0,
  REF_DIRECTPAGE = 1,
  REF_LDJ = 2,
  REF_BYTE = 3,  // an item of a .BYTE line
};

}  // namespace epromasm
