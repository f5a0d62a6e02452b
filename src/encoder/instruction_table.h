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

// The mnemonic index, in the header so that every caller inlines its
// lookup: every line that has a mnemonic looks it up.
namespace mnemonic_index {

// A mnemonic's bytes and length packed into one integer are a key that
// stands for the text itself, so a lookup compares one integer and never
// the characters.
inline constexpr uint64_t NO_KEY = 0;  // a text that is no mnemonic

constexpr uint64_t ByteAt(std::string_view text, size_t at) {
  return uint64_t{static_cast<uint8_t>(text[at])} << (8 * at);
}

// Every mnemonic has three or four characters: the three, then the fourth,
// with no loop whose count the branch predictor would guess on every line.
// Any other text is no mnemonic.
constexpr uint64_t KeyOf(std::string_view text) {
  const size_t size = text.size();
  if (size != 3 && size != 4) {
    return NO_KEY;
  }
  const uint64_t key = uint64_t{size} << 32 | ByteAt(text, 0) | ByteAt(text, 1) | ByteAt(text, 2);
  return size == 4 ? key | ByteAt(text, 3) : key;
}

// The index by key: a table that the mnemonics fill to a third, with a
// multiplier chosen so that no two of them share a slot (checked below),
// so that a lookup is a multiplication and one compare.
inline constexpr size_t MNEMONIC_SLOT_COUNT = 128;
inline constexpr uint64_t SLOT_MULTIPLIER = 0x7A1BE0C015E38799u;

struct CMnemonicSlot {
  uint64_t m_nKey = NO_KEY;
  CMnemonicRows m_rows{};
};

constexpr size_t SlotOf(uint64_t key) {
  return static_cast<size_t>((key * SLOT_MULTIPLIER) >> 57);  // the top 7 bits
}

extern const std::array<CMnemonicSlot, MNEMONIC_SLOT_COUNT> MNEMONIC_INDEX;

}  // namespace mnemonic_index

// The rows of that mnemonic; nullptr when no row has it.
inline const CMnemonicRows* FindMnemonicRows(std::string_view mnemonic) {
  using namespace mnemonic_index;
  const uint64_t key = KeyOf(mnemonic);
  const CMnemonicSlot& slot = MNEMONIC_INDEX[SlotOf(key)];
  return key != NO_KEY && slot.m_nKey == key ? &slot.m_rows : nullptr;
}

// Name of an addressing type for messages; empty for EndOfList.
std::string_view AddressingTypeName(AddressingType type);

}  // namespace epromasm
