// The target processor's instruction set as plain data, and its lookups.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace epromasm {

enum class AddressingType : int32_t {
  Unknown = 0,
  Implied = 1,
  Immediate = 2,
  DirectPage = 3,
  Indirect = 4,
  EndOfList = 5,  // marks the end row; no instruction has it
};

// How a row turns its operand value into code bytes.
enum class CodeForm : uint8_t {
  None,      // the end row
  Single,    // the opcode alone
  Nibble,    // an immediate in the opcode's low four bits; nothing wider is taken
  Carry,     // the opcode plus a direct-page value, in one byte; a wider value carries
  BytePair,  // the nibble for 1 to 15, else the opcode and the value's byte
  Address,   // a 12-bit address: lowest digit in the opcode, then middle and top digits
  Page,      // the page (bits 8 to 11) of a value above 255; 0x10 for a value not above 0
};

struct InstructionEntry {
  uint8_t m_byOpcode;  // the instruction byte, or the base a 4-bit operand is added to
  std::string_view m_strMnemonic;
  AddressingType m_eType;
  CodeForm m_eForm;
};

inline constexpr size_t INSTRUCTION_COUNT = 65;  // 64 instructions and the end row

// Searched first match first, so the order of rows matters.
extern const std::array<InstructionEntry, INSTRUCTION_COUNT> INSTRUCTION_TABLE;

// The addressing types a row can have, Unknown included, EndOfList not.
inline constexpr size_t ADDRESSING_TYPE_COUNT = static_cast<size_t>(AddressingType::EndOfList);

// The rows of one mnemonic, as a first-match scan of the table finds them:
// its first row, and its first row of each type (the end row for a type it
// does not have). Indices into INSTRUCTION_TABLE.
struct CMnemonicRows {
  uint8_t m_nFirst;
  std::array<uint8_t, ADDRESSING_TYPE_COUNT> m_nByType;

  const InstructionEntry& First() const { return INSTRUCTION_TABLE[m_nFirst]; }
  // The end row for a type the mnemonic lacks, and for EndOfList.
  const InstructionEntry& OfType(AddressingType type) const {
    const auto index = static_cast<size_t>(type);
    return INSTRUCTION_TABLE[index < ADDRESSING_TYPE_COUNT ? m_nByType[index]
                                                           : INSTRUCTION_COUNT - 1];
  }
};

// The rows of that mnemonic; nullptr when no row has it. Every line that
// has a mnemonic looks it up.
const CMnemonicRows* FindMnemonicRows(std::string_view mnemonic);

// Name of an addressing type for messages; empty for EndOfList.
std::string_view AddressingTypeName(AddressingType type);

}  // namespace epromasm
