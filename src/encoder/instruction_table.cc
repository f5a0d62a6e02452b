#include "encoder/instruction_table.h"

#include <functional>

const std::array<InstructionEntry, INSTRUCTION_COUNT> INSTRUCTION_TABLE = {{
    {0x00, "clr", Implied},     {0x00, "lda", Immediate},   {0x10, "inp", DirectPage},
    {0x20, "add", Immediate},   {0x30, "sub", Immediate},   {0x40, "ldj", Immediate},
    {0x50, "jppb", DirectPage}, {0x51, "jmib", DirectPage}, {0x51, "jeib", DirectPage},
    {0x52, "jdrb", DirectPage}, {0x53, "jltb", DirectPage}, {0x54, "jeqb", DirectPage},
    {0x55, "jncb", DirectPage}, {0x56, "ja0b", DirectPage}, {0x57, "usb", Implied},
    {0x58, "jmp", DirectPage},  {0x59, "jmi", DirectPage},  {0x59, "jei", DirectPage},
    {0x5A, "jdr", DirectPage},  {0x5B, "jlt", DirectPage},  {0x5C, "jeq", DirectPage},
    {0x5D, "jnc", DirectPage},  {0x5E, "ja0", DirectPage},  {0x5F, "nop", Implied},
    {0x60, "add", DirectPage},  {0x70, "sub", DirectPage},  {0x80, "ldp", Immediate},
    {0x90, "out", DirectPage},  {0xA0, "lda", DirectPage},  {0xB0, "cmp", DirectPage},
    {0xC0, "ldi", DirectPage},  {0xD0, "sta", DirectPage},  {0xE0, "vdr", Implied},
    {0xE1, "ldj", Indirect},    {0xE2, "xlt", Implied},     {0xE3, "mul", Indirect},
    {0xE4, "llt", Implied},     {0xE5, "wai", Implied},     {0xE6, "sta", Indirect},
    {0xE7, "add", Indirect},    {0xE8, "sub", Indirect},    {0xE9, "and", Indirect},
    {0xEA, "lda", Indirect},    {0xEB, "lsr", Implied},     {0xEC, "lsl", Implied},
    {0xED, "asr", Implied},     {0xEE, "asrd", Implied},    {0xEF, "lsld", Implied},
    {0xF0, "vin", Implied},     {0xF1, "ldj", Indirect},    {0xF2, "xlt", Implied},
    {0xF3, "mul", Indirect},    {0xF4, "llt", Implied},     {0xF5, "wai", Implied},
    {0xF6, "sta", Indirect},    {0xF7, "awd", Indirect},    {0xF8, "sub", Indirect},
    {0xF9, "and", Indirect},    {0xFA, "lda", Indirect},    {0xFB, "lsr", Implied},
    {0xFC, "lsl", Implied},     {0xFD, "asr", Implied},     {0xFE, "asrd", Implied},
    {0xFF, "lsld", Implied},    {0x00, "---", EndOfList},
}};

namespace {

constexpr int END_ROW = INSTRUCTION_COUNT - 1;

// Every mnemonic has three or four characters; packed with its length into
// one integer it compares in one step. Only texts of those lengths come here.
uint64_t MnemonicKey(std::string_view mnemonic) {
  auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(mnemonic[i])); };
  uint64_t key = byte(0) | byte(1) << 8 | byte(2) << 16 | uint64_t{mnemonic.size()} << 32;
  if (mnemonic.size() == 4) {
    key |= byte(3) << 24;
  }
  return key;
}

// The first matching row of every mnemonic and of every mnemonic and type,
// taken once from the table, so that a lookup is not a scan of 64 rows per
// line; it gives what the first-match scan of the table gives.
struct CMnemonicIndex {
  uint64_t m_nKey = 0;  // 0: free slot
  int m_nFirst = END_ROW;
  int m_nRowByType[EndOfList] = {END_ROW, END_ROW, END_ROW, END_ROW, END_ROW};
};

constexpr size_t INDEX_SLOTS = 128;  // a power of two, well above 42 mnemonics

size_t SlotOf(uint64_t key) {
  return (key * 0x9E3779B97F4A7C15ull) >> 57;
}

const std::array<CMnemonicIndex, INDEX_SLOTS>& Index() {
  static const std::array<CMnemonicIndex, INDEX_SLOTS> index = [] {
    std::array<CMnemonicIndex, INDEX_SLOTS> built{};
    for (int row = 0; row < END_ROW; ++row) {
      const InstructionEntry& entry = INSTRUCTION_TABLE[row];
      const uint64_t key = MnemonicKey(entry.m_strMnemonic);
      size_t slot = SlotOf(key);
      while (built[slot].m_nKey != 0 && built[slot].m_nKey != key) {
        slot = (slot + 1) % INDEX_SLOTS;
      }
      CMnemonicIndex& known = built[slot];
      if (known.m_nKey == 0) {
        known.m_nKey = key;
        known.m_nFirst = row;
      }
      if (known.m_nRowByType[entry.m_nType] == END_ROW) {
        known.m_nRowByType[entry.m_nType] = row;
      }
    }
    return built;
  }();
  return index;
}

const CMnemonicIndex* FindIndex(std::string_view mnemonic) {
  if (mnemonic.size() < 3 || mnemonic.size() > 4) {
    return nullptr;
  }
  const uint64_t key = MnemonicKey(mnemonic);
  const auto& index = Index();
  for (size_t slot = SlotOf(key); index[slot].m_nKey != 0; slot = (slot + 1) % INDEX_SLOTS) {
    if (index[slot].m_nKey == key) {
      return &index[slot];
    }
  }
  return nullptr;
}

// For every row, its mnemonic's entry in the index, so that the encoder's
// second lookup for a line needs no search.
const std::array<const CMnemonicIndex*, INSTRUCTION_COUNT>& IndexOfEachRow() {
  static const std::array<const CMnemonicIndex*, INSTRUCTION_COUNT> rows = [] {
    std::array<const CMnemonicIndex*, INSTRUCTION_COUNT> built{};
    for (int row = 0; row < END_ROW; ++row) {
      built[row] = FindIndex(INSTRUCTION_TABLE[row].m_strMnemonic);
    }
    return built;  // the end row has no mnemonic to find
  }();
  return rows;
}

const InstructionEntry& RowOfType(const CMnemonicIndex* known, int32_t type) {
  if (known == nullptr || type < 0 || type >= EndOfList) {
    return INSTRUCTION_TABLE[END_ROW];
  }
  return INSTRUCTION_TABLE[known->m_nRowByType[type]];
}

}  // namespace

const InstructionEntry& FindMnemonic(std::string_view mnemonic) {
  const CMnemonicIndex* known = FindIndex(mnemonic);
  return INSTRUCTION_TABLE[known ? known->m_nFirst : END_ROW];
}

const InstructionEntry& FindInstruction(std::string_view mnemonic, int32_t type) {
  return RowOfType(FindIndex(mnemonic), type);
}

const InstructionEntry& FindInstruction(const InstructionEntry& first, int32_t type) {
  const std::less<const InstructionEntry*> before;
  const InstructionEntry* table = INSTRUCTION_TABLE.data();
  if (before(&first, table) || !before(&first, table + INSTRUCTION_COUNT)) {
    return FindInstruction(first.m_strMnemonic, type);  // a row from elsewhere
  }
  return RowOfType(IndexOfEachRow()[&first - table], type);
}

std::string_view AddressingTypeName(int32_t type) {
  static constexpr std::string_view NAMES[] = {"Unknown", "Implied", "Immediate", "DirectPage",
                                               "Indirect"};
  if (type < 0 || type >= EndOfList) {
    return {};
  }
  return NAMES[type];
}
