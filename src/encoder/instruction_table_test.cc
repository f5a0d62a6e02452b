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

using namespace epromasm;
using enum AddressingType;

// Also what the helpers below return for "not found", so results can be compared as plain row
// numbers.
constexpr size_t END_ROW = INSTRUCTION_COUNT - 1;

// The rows the encoder's index gives: a mnemonic's first, and its first of a
// type; the end row where there is none.
const InstructionEntry& FindMnemonic(std::string_view mnemonic) {
  const CMnemonicRows* rows = FindMnemonicRows(mnemonic);
  // An unknown mnemonic gives a null pointer, while a known one lacking the type gives the end
  // row; folding the first into the second lets the tests treat both alike.
  return rows != nullptr ? rows->First() : INSTRUCTION_TABLE[END_ROW];
}

const InstructionEntry& FindInstruction(std::string_view mnemonic, AddressingType type) {
  const CMnemonicRows* rows = FindMnemonicRows(mnemonic);
  return rows != nullptr ? rows->OfType(type) : INSTRUCTION_TABLE[END_ROW];
}

size_t RowOf(const InstructionEntry& entry) {
  // Valid only for a reference into the table itself. The lookups return references, so the
  // address still tells the row; a copied entry would not.
  return static_cast<size_t>(&entry - INSTRUCTION_TABLE.data());
}

// The lookup as a plain first-match scan over the instruction rows.
size_t ScanFirst(std::string_view mnemonic, AddressingType type, bool matchType) {
  for (size_t i = 0; i < END_ROW; ++i) {
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    // With matchType false the type is ignored, and callers pass Unknown merely to fill the place.
    // Stopping before the end row keeps "---" from matching, just as the index leaves it out.
    if (row.m_strMnemonic == mnemonic && (!matchType || row.m_eType == type)) {
      return i;
    }
  }
  return END_ROW;
}

std::vector<std::string> DistinctMnemonics() {
  std::vector<std::string> mnemonics;
  for (size_t i = 0; i < END_ROW; ++i) {
    std::string mnemonic(INSTRUCTION_TABLE[i].m_strMnemonic);
    // A linear search keeps the names in table order, each at its first appearance.
    if (std::find(mnemonics.begin(), mnemonics.end(), mnemonic) == mnemonics.end()) {
      mnemonics.push_back(mnemonic);
    }
  }
  return mnemonics;
}

TEST(InstructionTable, SixtyFourInstructionsAndTheEndRow) {
  ASSERT_EQ(INSTRUCTION_TABLE.size(), 65u);
  for (size_t i = 0; i < END_ROW; ++i) {
    EXPECT_NE(INSTRUCTION_TABLE[i].m_eType, EndOfList) << "row " << i;
    // As no row is Unknown, a lookup for that type must end at the end row.
    EXPECT_NE(INSTRUCTION_TABLE[i].m_eType, Unknown) << "row " << i;
  }
  EXPECT_EQ(INSTRUCTION_TABLE[END_ROW].m_eType, EndOfList);
  EXPECT_EQ(INSTRUCTION_TABLE[END_ROW].m_strMnemonic, "---");
}

// The form decides how EmitCode folds a value in: the operand types have their
// form, and each Immediate row its own.
TEST(InstructionTable, EveryRowCarriesTheFormOfItsCode) {
  for (size_t i = 0; i < END_ROW; ++i) {
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    // Immediate rows pass through both branches unchecked, since their form varies; the five of
    // them are checked by name after the loop.
    if (row.m_eType == Implied || row.m_eType == Indirect) {
      EXPECT_EQ(row.m_eForm, CodeForm::Single) << "row " << i;
    } else if (row.m_eType == DirectPage) {
      EXPECT_EQ(row.m_eForm, CodeForm::Carry) << "row " << i;
    }
  }
  EXPECT_EQ(FindInstruction("lda", Immediate).m_eForm, CodeForm::Page);
  EXPECT_EQ(FindInstruction("add", Immediate).m_eForm, CodeForm::BytePair);
  EXPECT_EQ(FindInstruction("sub", Immediate).m_eForm, CodeForm::BytePair);
  EXPECT_EQ(FindInstruction("ldj", Immediate).m_eForm, CodeForm::Address);
  EXPECT_EQ(FindInstruction("ldp", Immediate).m_eForm, CodeForm::Nibble);
  EXPECT_EQ(INSTRUCTION_TABLE[END_ROW].m_eForm, CodeForm::None);
}

// 64 rows less the 14 that repeat an earlier mnemonic and type leave 50 pairs. Adding or removing
// a row means updating these counts.
TEST(InstructionTable, CountsOfMnemonicsAndPairs) {
  std::set<std::pair<std::string, AddressingType>> pairs;
  for (size_t i = 0; i < END_ROW; ++i) {
    pairs.emplace(std::string(INSTRUCTION_TABLE[i].m_strMnemonic), INSTRUCTION_TABLE[i].m_eType);
  }
  EXPECT_EQ(DistinctMnemonics().size(), 42u);
  EXPECT_EQ(pairs.size(), 50u);
}

TEST(InstructionTable, RepeatedRowsAreNeverSelected) {
  // Rows 49-54 and 56-63 repeat rows 33-38 and 40-47, so the earlier row wins.
  std::set<int> opcodes;
  for (size_t i = 0; i < END_ROW; ++i) {
    const InstructionEntry& row = INSTRUCTION_TABLE[i];
    const bool shadowed = (i >= 49 && i <= 54) || (i >= 56 && i <= 63);
    const size_t selected = RowOf(FindInstruction(row.m_strMnemonic, row.m_eType));
    // A repeated row must resolve to the one 16 places earlier: row 49, "ldj" Indirect at 0xF1,
    // gives row 33 at 0xE1. Rows 48 and 55 lie in the same stretch but hold "vin" and "awd", which
    // occur nowhere else, so they select themselves.
    EXPECT_EQ(selected, shadowed ? i - 16 : i) << "row " << i << " " << row.m_strMnemonic;
    // Collects the opcodes that lookups can reach, not those merely listed in the table.
    opcodes.insert(INSTRUCTION_TABLE[selected].m_byOpcode);
  }
  // Of the last sixteen opcodes, only those of "vin" and "awd" can be selected.
  for (int opcode = 0xF0; opcode <= 0xFF; ++opcode) {
    EXPECT_EQ(opcodes.count(opcode), (opcode == 0xF0 || opcode == 0xF7) ? 1u : 0u)
        << "opcode " << opcode;
  }
  EXPECT_EQ(RowOf(FindInstruction("sta", Indirect)), 38u);
  EXPECT_EQ(FindInstruction("sta", Indirect).m_byOpcode, 0xE6);
  EXPECT_EQ(RowOf(FindInstruction("awd", Indirect)), 55u);
  EXPECT_EQ(FindInstruction("awd", Indirect).m_byOpcode, 0xF7);
}

// Sharing concerns the opcode byte alone: each name keeps its own row and index slot. "clr" and
// "lda" Immediate both start from 0x00 but differ in form, Single against Page.
TEST(InstructionTable, AliasesShareAnOpcode) {
  EXPECT_EQ(FindInstruction("jmi", DirectPage).m_byOpcode, 0x59);
  EXPECT_EQ(FindInstruction("jei", DirectPage).m_byOpcode, 0x59);
  EXPECT_EQ(FindInstruction("jmib", DirectPage).m_byOpcode, 0x51);
  EXPECT_EQ(FindInstruction("jeib", DirectPage).m_byOpcode, 0x51);
  EXPECT_EQ(FindInstruction("clr", Implied).m_byOpcode, 0x00);
  EXPECT_EQ(FindInstruction("lda", Immediate).m_byOpcode, 0x00);
}

TEST(InstructionTable, FirstRowOfEachMnemonicGivesTheExpectedType) {
  // Grouped by the type of a mnemonic's first row, not by all the types it has: "lda" stands under
  // Immediate though it also has DirectPage and Indirect rows.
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
      EXPECT_EQ(first.m_eType, type) << mnemonic;
      EXPECT_EQ(RowOf(first), ScanFirst(mnemonic, Unknown, false)) << mnemonic;
      ++count;
    }
  }
  // The groups hold 5, 21, 3 and 13 names, 42 together. Comparing with the table's own count makes
  // a new mnemonic fail here until it is put in a group.
  EXPECT_EQ(count, DistinctMnemonics().size());

  EXPECT_EQ(RowOf(FindMnemonic("lda")), 1u);
  EXPECT_EQ(RowOf(FindInstruction("lda", DirectPage)), 28u);
  EXPECT_EQ(RowOf(FindInstruction("lda", Indirect)), 42u);
  // The mnemonic exists but has no such type, so this reaches the end row through OfType, not
  // through a null result.
  EXPECT_EQ(RowOf(FindInstruction("lda", Implied)), END_ROW);
}

TEST(InstructionTable, LookupsEqualAFirstMatchScan) {
  std::vector<std::string> mnemonics = DistinctMnemonics();
  // These miss in different ways: "---" has a key but is not indexed, "" and "ld" are too short
  // for a key, and "LDA" and "ldjx" make keys that no row has.
  for (const char* other : {"---", "", "ld", "LDA", "ldjx"}) {
    mnemonics.push_back(other);
  }
  for (const std::string& mnemonic : mnemonics) {
    EXPECT_EQ(RowOf(FindMnemonic(mnemonic)), ScanFirst(mnemonic, Unknown, false)) << mnemonic;
    // Runs past the enum on purpose: 5 is EndOfList and 6 has no name. The enum's fixed underlying
    // type makes the cast valid, and OfType sends both to the end row by its range check.
    for (int number = 0; number <= 6; ++number) {
      const auto type = static_cast<AddressingType>(number);
      EXPECT_EQ(RowOf(FindInstruction(mnemonic, type)), ScanFirst(mnemonic, type, true))
          << mnemonic << " type " << number;
    }
  }
}

TEST(InstructionTable, NamesThatAreNoMnemonicGiveTheEndRow) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte, making "lda\0" four characters long. That byte adds nothing
  // to the packed characters, so only the length stored in the key tells it from "lda".
  const std::string texts[] = {"LDA", "Lda",  "lDA",  "NOP",  "---",    "",
                               "ld",  "ldjx", " lda", "lda ", "lda\0"s, "lda;"};
  for (const std::string& text : texts) {
    const InstructionEntry& row = FindMnemonic(text);
    EXPECT_EQ(RowOf(row), END_ROW) << '"' << text << '"';
    EXPECT_EQ(row.m_eType, EndOfList) << '"' << text << '"';
    EXPECT_EQ(RowOf(FindInstruction(text, Immediate)), END_ROW) << '"' << text << '"';
  }
  // Asking for the end row's own name and type still goes through a null result. The two "clr"
  // lookups find the mnemonic and then fail on the type: EndOfList is out of range, and Unknown
  // has no row.
  EXPECT_EQ(RowOf(FindInstruction("---", EndOfList)), END_ROW);
  EXPECT_EQ(RowOf(FindInstruction("clr", EndOfList)), END_ROW);
  EXPECT_EQ(RowOf(FindInstruction("clr", Unknown)), END_ROW);
}

// Guards the order of the name array, which is indexed by the enum's value.
TEST(InstructionTable, AddressingTypeNames) {
  EXPECT_EQ(AddressingTypeName(Unknown), "Unknown");
  EXPECT_EQ(AddressingTypeName(Implied), "Implied");
  EXPECT_EQ(AddressingTypeName(Immediate), "Immediate");
  EXPECT_EQ(AddressingTypeName(DirectPage), "DirectPage");
  EXPECT_EQ(AddressingTypeName(Indirect), "Indirect");
  // The end entry only closes the name table; it names nothing.
  EXPECT_EQ(AddressingTypeName(EndOfList), "");
}

}  // namespace
