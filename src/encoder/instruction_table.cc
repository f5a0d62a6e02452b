#include "encoder/instruction_table.h"

#include <functional>
#include <optional>

namespace epromasm {

namespace {
using enum AddressingType;
using enum CodeForm;
}  // namespace

const std::array<InstructionEntry, INSTRUCTION_COUNT> INSTRUCTION_TABLE = {{
    {0x00, "clr", Implied, Single},     {0x00, "lda", Immediate, Page},
    {0x10, "inp", DirectPage, Carry},   {0x20, "add", Immediate, BytePair},
    {0x30, "sub", Immediate, BytePair}, {0x40, "ldj", Immediate, Address},
    {0x50, "jppb", DirectPage, Carry},  {0x51, "jmib", DirectPage, Carry},
    {0x51, "jeib", DirectPage, Carry},  {0x52, "jdrb", DirectPage, Carry},
    {0x53, "jltb", DirectPage, Carry},  {0x54, "jeqb", DirectPage, Carry},
    {0x55, "jncb", DirectPage, Carry},  {0x56, "ja0b", DirectPage, Carry},
    {0x57, "usb", Implied, Single},     {0x58, "jmp", DirectPage, Carry},
    {0x59, "jmi", DirectPage, Carry},   {0x59, "jei", DirectPage, Carry},
    {0x5A, "jdr", DirectPage, Carry},   {0x5B, "jlt", DirectPage, Carry},
    {0x5C, "jeq", DirectPage, Carry},   {0x5D, "jnc", DirectPage, Carry},
    {0x5E, "ja0", DirectPage, Carry},   {0x5F, "nop", Implied, Single},
    {0x60, "add", DirectPage, Carry},   {0x70, "sub", DirectPage, Carry},
    {0x80, "ldp", Immediate, Nibble},   {0x90, "out", DirectPage, Carry},
    {0xA0, "lda", DirectPage, Carry},   {0xB0, "cmp", DirectPage, Carry},
    {0xC0, "ldi", DirectPage, Carry},   {0xD0, "sta", DirectPage, Carry},
    {0xE0, "vdr", Implied, Single},     {0xE1, "ldj", Indirect, Single},
    {0xE2, "xlt", Implied, Single},     {0xE3, "mul", Indirect, Single},
    {0xE4, "llt", Implied, Single},     {0xE5, "wai", Implied, Single},
    {0xE6, "sta", Indirect, Single},    {0xE7, "add", Indirect, Single},
    {0xE8, "sub", Indirect, Single},    {0xE9, "and", Indirect, Single},
    {0xEA, "lda", Indirect, Single},    {0xEB, "lsr", Implied, Single},
    {0xEC, "lsl", Implied, Single},     {0xED, "asr", Implied, Single},
    {0xEE, "asrd", Implied, Single},    {0xEF, "lsld", Implied, Single},
    {0xF0, "vin", Implied, Single},     {0xF1, "ldj", Indirect, Single},
    {0xF2, "xlt", Implied, Single},     {0xF3, "mul", Indirect, Single},
    {0xF4, "llt", Implied, Single},     {0xF5, "wai", Implied, Single},
    {0xF6, "sta", Indirect, Single},    {0xF7, "awd", Indirect, Single},
    {0xF8, "sub", Indirect, Single},    {0xF9, "and", Indirect, Single},
    {0xFA, "lda", Indirect, Single},    {0xFB, "lsr", Implied, Single},
    {0xFC, "lsl", Implied, Single},     {0xFD, "asr", Implied, Single},
    {0xFE, "asrd", Implied, Single},    {0xFF, "lsld", Implied, Single},
    {0x00, "---", EndOfList, None},
}};

namespace {

constexpr size_t END_ROW = INSTRUCTION_COUNT - 1;
constexpr size_t TYPE_COUNT = static_cast<size_t>(EndOfList);

// The first row of a mnemonic, and its first row of each type: what a
// first-match scan of the table finds, taken once.
struct CMnemonicRows {
  size_t m_nFirst = END_ROW;
  std::array<size_t, TYPE_COUNT> m_byType = {END_ROW, END_ROW, END_ROW, END_ROW, END_ROW};
};

// Every mnemonic has three or four characters, so its bytes packed into one
// integer are a key that hashes and compares in one step; every line looks
// its mnemonic up.
constexpr size_t KEY_LENGTH = sizeof(uint32_t);

std::optional<uint32_t> KeyOf(std::string_view mnemonic) {
  if (mnemonic.empty() || mnemonic.size() > KEY_LENGTH) {
    return std::nullopt;
  }
  uint32_t key = 0;
  for (char c : mnemonic) {
    key = key << 8 | static_cast<uint8_t>(c);
  }
  return key;
}

// The index by key: open addressing in a table that the mnemonics fill to a
// quarter, so that a lookup is a multiplication and mostly one probe.
constexpr size_t SLOT_COUNT = 128;

struct CMnemonicSlot {
  uint32_t m_nKey = 0;  // no mnemonic packs to 0
  CMnemonicRows m_rows;
};

size_t SlotOf(uint32_t key) {
  return static_cast<size_t>((key * 2654435761u) >> 25);  // the top 7 bits
}

const std::array<CMnemonicSlot, SLOT_COUNT>& RowsByMnemonic() {
  static const auto index = [] {
    std::array<CMnemonicSlot, SLOT_COUNT> built{};
    for (size_t row = 0; row < END_ROW; ++row) {
      const InstructionEntry& entry = INSTRUCTION_TABLE[row];
      const uint32_t key = KeyOf(entry.m_strMnemonic).value();
      size_t slot = SlotOf(key);
      while (built[slot].m_nKey != 0 && built[slot].m_nKey != key) {
        slot = (slot + 1) % SLOT_COUNT;
      }
      CMnemonicSlot& found = built[slot];
      if (found.m_nKey == 0) {
        found.m_nKey = key;
        found.m_rows.m_nFirst = row;
      }
      size_t& byType = found.m_rows.m_byType[static_cast<size_t>(entry.m_eType)];
      if (byType == END_ROW) {
        byType = row;
      }
    }
    return built;
  }();
  return index;
}

// A text with a NUL byte could pack like a shorter mnemonic; the row's own
// text decides.
const CMnemonicRows* RowsOf(std::string_view mnemonic) {
  const std::optional<uint32_t> key = KeyOf(mnemonic);
  if (!key || *key == 0) {
    return nullptr;
  }
  const std::array<CMnemonicSlot, SLOT_COUNT>& index = RowsByMnemonic();
  for (size_t slot = SlotOf(*key); index[slot].m_nKey != 0; slot = (slot + 1) % SLOT_COUNT) {
    if (index[slot].m_nKey == *key) {
      const CMnemonicRows& rows = index[slot].m_rows;
      return INSTRUCTION_TABLE[rows.m_nFirst].m_strMnemonic == mnemonic ? &rows : nullptr;
    }
  }
  return nullptr;
}

// For every row, its mnemonic's rows, so that a lookup from a row that
// FindMnemonic gave needs no second search.
const std::array<const CMnemonicRows*, INSTRUCTION_COUNT>& RowsOfEachRow() {
  static const auto rows = [] {
    std::array<const CMnemonicRows*, INSTRUCTION_COUNT> built{};
    for (size_t row = 0; row < END_ROW; ++row) {
      built[row] = RowsOf(INSTRUCTION_TABLE[row].m_strMnemonic);
    }
    return built;  // the end row has no mnemonic
  }();
  return rows;
}

const InstructionEntry& RowOfType(const CMnemonicRows* rows, AddressingType type) {
  const auto index = static_cast<size_t>(type);
  if (rows == nullptr || index >= TYPE_COUNT) {
    return INSTRUCTION_TABLE[END_ROW];
  }
  return INSTRUCTION_TABLE[rows->m_byType[index]];
}

}  // namespace

const InstructionEntry& FindMnemonic(std::string_view mnemonic) {
  const CMnemonicRows* rows = RowsOf(mnemonic);
  return INSTRUCTION_TABLE[rows != nullptr ? rows->m_nFirst : END_ROW];
}

const InstructionEntry& FindInstruction(std::string_view mnemonic, AddressingType type) {
  return RowOfType(RowsOf(mnemonic), type);
}

const InstructionEntry& FindInstruction(const InstructionEntry& first, AddressingType type) {
  const InstructionEntry* table = INSTRUCTION_TABLE.data();
  const std::less<const InstructionEntry*> before;
  if (before(&first, table) || !before(&first, table + INSTRUCTION_COUNT)) {
    return FindInstruction(first.m_strMnemonic, type);  // a row copied out of the table
  }
  return RowOfType(RowsOfEachRow()[static_cast<size_t>(&first - table)], type);
}

std::string_view AddressingTypeName(AddressingType type) {
  static constexpr std::string_view NAMES[] = {"Unknown", "Implied", "Immediate", "DirectPage",
                                               "Indirect"};
  const auto index = static_cast<size_t>(type);
  return index < TYPE_COUNT ? NAMES[index] : std::string_view();
}

}  // namespace epromasm
