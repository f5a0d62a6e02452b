// The instruction set table and its first-match lookups.
#include "encoder/instruction_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

static_assert(Unknown == 0 && Implied == 1 && Immediate == 2 && DirectPage == 3 && Indirect == 4 &&
              EndOfList == 5);

constexpr int END_ROW = INSTRUCTION_COUNT - 1;

struct CRow {
  int m_nRow;
  const char* m_strMnemonic;
  AddressingType m_nType;
  int m_nOpcode;
};

// The processor's instruction set, row for row; the lookups depend on this order.
const CRow EXPECTED_ROWS[] = {
    {0, "clr", Implied, 0x00},      {1, "lda", Immediate, 0x00},    {2, "inp", DirectPage, 0x10},
    {3, "add", Immediate, 0x20},    {4, "sub", Immediate, 0x30},    {5, "ldj", Immediate, 0x40},
    {6, "jppb", DirectPage, 0x50},  {7, "jmib", DirectPage, 0x51},  {8, "jeib", DirectPage, 0x51},
    {9, "jdrb", DirectPage, 0x52},  {10, "jltb", DirectPage, 0x53}, {11, "jeqb", DirectPage, 0x54},
    {12, "jncb", DirectPage, 0x55}, {13, "ja0b", DirectPage, 0x56}, {14, "usb", Implied, 0x57},
    {15, "jmp", DirectPage, 0x58},  {16, "jmi", DirectPage, 0x59},  {17, "jei", DirectPage, 0x59},
    {18, "jdr", DirectPage, 0x5A},  {19, "jlt", DirectPage, 0x5B},  {20, "jeq", DirectPage, 0x5C},
    {21, "jnc", DirectPage, 0x5D},  {22, "ja0", DirectPage, 0x5E},  {23, "nop", Implied, 0x5F},
    {24, "add", DirectPage, 0x60},  {25, "sub", DirectPage, 0x70},  {26, "ldp", Immediate, 0x80},
    {27, "out", DirectPage, 0x90},  {28, "lda", DirectPage, 0xA0},  {29, "cmp", DirectPage, 0xB0},
    {30, "ldi", DirectPage, 0xC0},  {31, "sta", DirectPage, 0xD0},  {32, "vdr", Implied, 0xE0},
    {33, "ldj", Indirect, 0xE1},    {34, "xlt", Implied, 0xE2},     {35, "mul", Indirect, 0xE3},
    {36, "llt", Implied, 0xE4},     {37, "wai", Implied, 0xE5},     {38, "sta", Indirect, 0xE6},
    {39, "add", Indirect, 0xE7},    {40, "sub", Indirect, 0xE8},    {41, "and", Indirect, 0xE9},
    {42, "lda", Indirect, 0xEA},    {43, "lsr", Implied, 0xEB},     {44, "lsl", Implied, 0xEC},
    {45, "asr", Implied, 0xED},     {46, "asrd", Implied, 0xEE},    {47, "lsld", Implied, 0xEF},
    {48, "vin", Implied, 0xF0},     {49, "ldj", Indirect, 0xF1},    {50, "xlt", Implied, 0xF2},
    {51, "mul", Indirect, 0xF3},    {52, "llt", Implied, 0xF4},     {53, "wai", Implied, 0xF5},
    {54, "sta", Indirect, 0xF6},    {55, "awd", Indirect, 0xF7},    {56, "sub", Indirect, 0xF8},
    {57, "and", Indirect, 0xF9},    {58, "lda", Indirect, 0xFA},    {59, "lsr", Implied, 0xFB},
    {60, "lsl", Implied, 0xFC},     {61, "asr", Implied, 0xFD},     {62, "asrd", Implied, 0xFE},
    {63, "lsld", Implied, 0xFF},    {64, "---", EndOfList, 0x00},
};

int RowOf(const InstructionEntry& entry) {
  return static_cast<int>(&entry - INSTRUCTION_TABLE.data());
}

// The lookup as a plain first-match scan over the instruction rows.
int ScanFirst(std::string_view mnemonic, int type, bool matchType) {
  for (int i = 0; i < END_ROW; ++i) {
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    if (row.m_strMnemonic == mnemonic && (!matchType || row.m_nType == type)) {
      return i;
    }
  }
  return END_ROW;
}

std::vector<std::string> DistinctMnemonics() {
  std::vector<std::string> mnemonics;
  for (int i = 0; i < END_ROW; ++i) {
    std::string mnemonic(INSTRUCTION_TABLE[i].m_strMnemonic);
    if (std::find(mnemonics.begin(), mnemonics.end(), mnemonic) == mnemonics.end()) {
      mnemonics.push_back(mnemonic);
    }
  }
  return mnemonics;
}

TEST(InstructionTable, RowsAreTheInstructionSetInOrder) {
  ASSERT_EQ(std::size(EXPECTED_ROWS), static_cast<size_t>(INSTRUCTION_COUNT));
  for (int i = 0; i < INSTRUCTION_COUNT; ++i) {
    const CRow& expected = EXPECTED_ROWS[i];
    ASSERT_EQ(expected.m_nRow, i) << "the expected table itself is out of order";
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    EXPECT_EQ(row.m_strMnemonic, expected.m_strMnemonic) << "row " << i;
    EXPECT_EQ(row.m_nType, expected.m_nType) << "row " << i;
    EXPECT_EQ(row.m_byOpcode, expected.m_nOpcode) << "row " << i;
  }
}

TEST(InstructionTable, CountsOfMnemonicsAndPairs) {
  std::set<std::pair<std::string, int>> pairs;
  for (int i = 0; i < END_ROW; ++i) {
    pairs.emplace(std::string(INSTRUCTION_TABLE[i].m_strMnemonic), INSTRUCTION_TABLE[i].m_nType);
  }
  EXPECT_EQ(DistinctMnemonics().size(), 42u);
  EXPECT_EQ(pairs.size(), 50u);
}

TEST(InstructionTable, RepeatedRowsAreNeverSelected) {
  // Rows 49-54 and 56-63 repeat rows 33-38 and 40-47, so the earlier row wins.
  std::set<int> opcodes;
  for (int i = 0; i < END_ROW; ++i) {
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    const bool shadowed = (i >= 49 && i <= 54) || (i >= 56 && i <= 63);
    const int selected = RowOf(FindInstruction(row.m_strMnemonic, row.m_nType));
    EXPECT_EQ(selected, shadowed ? i - 16 : i) << "row " << i << " " << row.m_strMnemonic;
    opcodes.insert(INSTRUCTION_TABLE[selected].m_byOpcode);
  }
  for (int opcode = 0xF0; opcode <= 0xFF; ++opcode) {
    EXPECT_EQ(opcodes.count(opcode), (opcode == 0xF0 || opcode == 0xF7) ? 1u : 0u)
        << "opcode " << opcode;
  }
  EXPECT_EQ(RowOf(FindInstruction("sta", Indirect)), 38);
  EXPECT_EQ(FindInstruction("sta", Indirect).m_byOpcode, 0xE6);
  EXPECT_EQ(RowOf(FindInstruction("awd", Indirect)), 55);
  EXPECT_EQ(FindInstruction("awd", Indirect).m_byOpcode, 0xF7);
}

TEST(InstructionTable, AliasesShareAnOpcode) {
  EXPECT_EQ(FindInstruction("jmi", DirectPage).m_byOpcode, 0x59);
  EXPECT_EQ(FindInstruction("jei", DirectPage).m_byOpcode, 0x59);
  EXPECT_EQ(FindInstruction("jmib", DirectPage).m_byOpcode, 0x51);
  EXPECT_EQ(FindInstruction("jeib", DirectPage).m_byOpcode, 0x51);
  EXPECT_EQ(FindInstruction("clr", Implied).m_byOpcode, 0x00);
  EXPECT_EQ(FindInstruction("lda", Immediate).m_byOpcode, 0x00);
}

TEST(InstructionTable, FirstRowOfEachMnemonicGivesTheExpectedType) {
  const std::vector<std::pair<AddressingType, std::vector<std::string>>> groups = {
      {Immediate, {"lda", "add", "sub", "ldj", "ldp"}},
      {DirectPage,
       {"sta",  "inp",  "out", "cmp", "ldi", "jppb", "jmib", "jeib", "jdrb", "jltb", "jeqb",
        "jncb", "ja0b", "jmp", "jmi", "jei", "jdr",  "jlt",  "jeq",  "jnc",  "ja0"}},
      {Indirect, {"mul", "and", "awd"}},
      {Implied,
       {"clr", "usb", "nop", "vdr", "xlt", "llt", "wai", "lsr", "lsl", "asr", "asrd", "lsld",
        "vin"}},
  };
  size_t count = 0;
  for (const auto& [type, mnemonics] : groups) {
    for (const std::string& mnemonic : mnemonics) {
      const InstructionEntry& first = FindMnemonic(mnemonic);
      EXPECT_EQ(first.m_nType, type) << mnemonic;
      EXPECT_EQ(RowOf(first), ScanFirst(mnemonic, 0, false)) << mnemonic;
      ++count;
    }
  }
  EXPECT_EQ(count, DistinctMnemonics().size());

  EXPECT_EQ(RowOf(FindMnemonic("lda")), 1);
  EXPECT_EQ(RowOf(FindInstruction("lda", DirectPage)), 28);
  EXPECT_EQ(RowOf(FindInstruction("lda", Indirect)), 42);
  EXPECT_EQ(RowOf(FindInstruction("lda", Implied)), END_ROW);
}

TEST(InstructionTable, LookupsEqualAFirstMatchScan) {
  std::vector<std::string> mnemonics = DistinctMnemonics();
  for (const char* other : {"---", "", "ld", "LDA", "ldjx"}) {
    mnemonics.push_back(other);
  }
  for (const std::string& mnemonic : mnemonics) {
    EXPECT_EQ(RowOf(FindMnemonic(mnemonic)), ScanFirst(mnemonic, 0, false)) << mnemonic;
    for (int type = -1; type <= 6; ++type) {
      EXPECT_EQ(RowOf(FindInstruction(mnemonic, type)), ScanFirst(mnemonic, type, true))
          << mnemonic << " type " << type;
    }
  }
}

// The lookup from a row that FindMnemonic gave must answer as the lookup by
// name does, for rows of the table and for a row copied out of it.
TEST(InstructionTable, LookupFromARowEqualsTheScan) {
  for (int row = 0; row < INSTRUCTION_COUNT; ++row) {
    const InstructionEntry& entry = INSTRUCTION_TABLE[row];
    const InstructionEntry copy = entry;
    const std::string mnemonic(entry.m_strMnemonic);
    for (int type = -1; type <= 6; ++type) {
      const int expected = row == END_ROW ? END_ROW : ScanFirst(mnemonic, type, true);
      EXPECT_EQ(RowOf(FindInstruction(entry, type)), expected) << row << " type " << type;
      EXPECT_EQ(RowOf(FindInstruction(copy, type)), ScanFirst(mnemonic, type, true))
          << "copy of " << row << " type " << type;
    }
  }
}

TEST(InstructionTable, NamesThatAreNoMnemonicGiveTheEndRow) {
  using namespace std::string_literals;
  const std::string texts[] = {"LDA", "Lda",  "lDA",  "NOP",  "---",    "",
                               "ld",  "ldjx", " lda", "lda ", "lda\0"s, "lda;"};
  for (const std::string& text : texts) {
    const InstructionEntry& row = FindMnemonic(text);
    EXPECT_EQ(RowOf(row), END_ROW) << '"' << text << '"';
    EXPECT_EQ(row.m_nType, EndOfList) << '"' << text << '"';
    EXPECT_EQ(RowOf(FindInstruction(text, Immediate)), END_ROW) << '"' << text << '"';
  }
  EXPECT_EQ(RowOf(FindInstruction("---", EndOfList)), END_ROW);
  EXPECT_EQ(RowOf(FindInstruction("clr", EndOfList)), END_ROW);
  EXPECT_EQ(RowOf(FindInstruction("clr", Unknown)), END_ROW);
}

TEST(InstructionTable, AddressingTypeNames) {
  EXPECT_EQ(AddressingTypeName(0), "Unknown");
  EXPECT_EQ(AddressingTypeName(1), "Implied");
  EXPECT_EQ(AddressingTypeName(2), "Immediate");
  EXPECT_EQ(AddressingTypeName(3), "DirectPage");
  EXPECT_EQ(AddressingTypeName(4), "Indirect");
  // The end entry only closes the name table; it names nothing.
  EXPECT_EQ(AddressingTypeName(5), "");
  EXPECT_EQ(AddressingTypeName(-1), "");
  EXPECT_EQ(AddressingTypeName(6), "");
}

}  // namespace
