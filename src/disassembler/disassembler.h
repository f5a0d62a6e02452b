// From the four EPROM images back to a source that assembles to the same
// images, byte for byte.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace epromasm {

// Exit statuses, as the assembler's: done, or the input could not be used.
inline constexpr int DISASSEMBLE_DONE = 0;
inline constexpr int DISASSEMBLE_BAD_INPUT = 2;

// The source for a program memory of 8192 or 16384 bytes read from the image
// files of `base`, which the header comment names.
std::string DisassembleMemory(std::span<const uint8_t> memory, std::string_view base);

// Reads BASE.t7, BASE.p7, BASE.u7 and BASE.r7 and writes the source on
// `out`; what is wrong with the files goes to `err`.
int RunDisassembler(const std::string& base, std::ostream& out, std::ostream& err);

}  // namespace epromasm
