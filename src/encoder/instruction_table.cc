/*
 * Defines the instruction rows and, at compile time, the hash index through which mnemonics are
 * looked up. Each row's mnemonic is packed into a key, the key picks a slot, and the slot records
 * the first row of that mnemonic and its first row for each addressing type. FindMnemonicRows then
 * reads the finished index. Static assertions stop the build when a changed table breaks what the
 * index relies on: a usable key for each mnemonic and no slot shared by two of them.
 */
#include "encoder/instruction_table.h"

namespace epromasm {

namespace {
using enum AddressingType;
using enum CodeForm;
}  // namespace

// constexpr, so that the index below is built with the program.
constexpr std::array<InstructionEntry, INSTRUCTION_COUNT> INSTRUCTION_TABLE = {{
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

using namespace mnemonic_index;

namespace {

// Row 64 closes the table and doubles as the answer for "no such row". The loops below stop before
// it, so "---" never enters the index although its three characters would make a valid key.
constexpr size_t END_ROW = INSTRUCTION_COUNT - 1;
// The index stores row numbers in single bytes, so the table cannot grow past 256 rows without
// widening them.
constexpr auto END_INDEX = static_cast<uint8_t>(END_ROW);

// FindMnemonicRows turns NO_KEY away, so a row whose mnemonic has no key could never be found.
constexpr bool EveryMnemonicHasAKey() {
  for (size_t row = 0; row < END_ROW; ++row) {
    if (KeyOf(INSTRUCTION_TABLE[row].m_strMnemonic) == NO_KEY) {
      return false;
    }
  }
  return true;
}

static_assert(EveryMnemonicHasAKey(), "a mnemonic of other than three or four characters");

constexpr bool NoTwoMnemonicsShareASlot() {
  for (size_t row = 0; row < END_ROW; ++row) {
    for (size_t other = 0; other < row; ++other) {
      const uint64_t key = KeyOf(INSTRUCTION_TABLE[row].m_strMnemonic);
      const uint64_t otherKey = KeyOf(INSTRUCTION_TABLE[other].m_strMnemonic);
      // Equal keys are no clash: the rows of one mnemonic are meant to meet in one slot, as rows
      // 1, 28, 42 and 58 do for "lda".
      if (key != otherKey && SlotOf(key) == SlotOf(otherKey)) {
        return false;
      }
    }
  }
  return true;
}

// BuildIndex relies on this: it does not compare keys in an occupied slot, so a second mnemonic
// landing there would have its rows merged into the first one's.
static_assert(NoTwoMnemonicsShareASlot(), "two mnemonics share a slot: choose another multiplier");

constexpr std::array<CMnemonicSlot, MNEMONIC_SLOT_COUNT> BuildIndex() {
  std::array<CMnemonicSlot, MNEMONIC_SLOT_COUNT> built{};
  for (size_t row = 0; row < END_ROW; ++row) {
    const InstructionEntry& entry = INSTRUCTION_TABLE[row];
    const uint64_t key = KeyOf(entry.m_strMnemonic);
    CMnemonicSlot& found = built[SlotOf(key)];
    // An empty slot still holds NO_KEY. Rows are visited in ascending order, so whichever row
    // claims the slot is the mnemonic's first.
    if (found.m_nKey == NO_KEY) {
      found.m_nKey = key;
      found.m_rows.m_nFirst = static_cast<uint8_t>(row);
      // Types not met yet must point at the end row; left at zero they would name row 0, "clr".
      found.m_rows.m_nByType.fill(END_INDEX);
    }
    uint8_t& byType = found.m_rows.m_nByType[static_cast<size_t>(entry.m_eType)];
    // Only the first row of a type is kept. For "sta" Indirect that is row 38, and row 54 is
    // passed over.
    if (byType == END_INDEX) {
      byType = static_cast<uint8_t>(row);
    }
  }
  return built;
}

}  // namespace

// Built by the compiler: a lookup needs no first-use check.
constexpr std::array<mnemonic_index::CMnemonicSlot, mnemonic_index::MNEMONIC_SLOT_COUNT>
    mnemonic_index::MNEMONIC_INDEX = BuildIndex();

std::string_view AddressingTypeName(AddressingType type) {
  static constexpr std::string_view NAMES[] = {"Unknown", "Implied", "Immediate", "DirectPage",
                                               "Indirect"};
  const auto index = static_cast<size_t>(type);
  // The names stand in the order of the enum's values. A negative value becomes a huge index in
  // the cast, so it too falls outside the range and gives the empty view.
  return index < ADDRESSING_TYPE_COUNT ? NAMES[index] : std::string_view();
}

}  // namespace epromasm
