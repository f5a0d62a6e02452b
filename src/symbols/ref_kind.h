// How a line used a label; the label report names each kind.
#pragma once

#include <cstdint>
#include <string_view>

namespace epromasm {

enum class RefKind : uint8_t {
  REF_IMMEDIATE = 0,
  REF_DIRECTPAGE = 1,
  REF_LDJ = 2,
  REF_BYTE = 3,   // an item of a .BYTE line
  REF_VALUE = 4,  // a name in the value of .EQU, .ORG or .SIZE
};

// The kind as the label report and an editor's hover name it.
constexpr std::string_view RefKindName(RefKind kind) {
  switch (kind) {
    case RefKind::REF_IMMEDIATE:
      return "Immediate";
    case RefKind::REF_DIRECTPAGE:
      return "DirectPage";
    case RefKind::REF_LDJ:
      return "LDJ";
    case RefKind::REF_BYTE:
      return "Byte";
    case RefKind::REF_VALUE:
      return "Value";
  }
  return "Unknown Type";
}

}  // namespace epromasm
