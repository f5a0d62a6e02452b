// The target processor's instruction set as plain data, and its lookups.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum AddressingType : int32_t {
  Unknown = 0,
  Implied = 1,
  Immediate = 2,
  DirectPage = 3,
  Indirect = 4,
  EndOfList = 5,
};

struct InstructionEntry {
  uint8_t m_byOpcode;  // the instruction byte, or the base a 4-bit operand is added to
  std::string_view m_strMnemonic;
  AddressingType m_nType;
};

inline constexpr int INSTRUCTION_COUNT = 65;  // 64 instructions and the end row

// Searched first match first, so the order of rows matters.
extern const std::array<InstructionEntry, INSTRUCTION_COUNT> INSTRUCTION_TABLE;

// First row with that mnemonic; the end row when there is none.
const InstructionEntry& FindMnemonic(std::string_view mnemonic);
// First row with that mnemonic and type; the end row when there is none.
const InstructionEntry& FindInstruction(std::string_view mnemonic, int32_t type);
// The same for the mnemonic of `first`, a row FindMnemonic gave, without a
// second search for the mnemonic.
const InstructionEntry& FindInstruction(const InstructionEntry& first, int32_t type);
// Name of an addressing type for messages; empty for EndOfList and unknown numbers.
std::string_view AddressingTypeName(int32_t type);
