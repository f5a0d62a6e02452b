// The choice of a line for each byte and byte pair, made once from what the
// encoder gives for every row of the instruction table and every operand.
#include "disassembler/decoder.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "encoder/assemble.h"

namespace epromasm {

namespace {

constexpr size_t WIDEST_ADDRESS = 0xFFF;
constexpr size_t PAGE_SIZE = 0x100;
// Below this an immediate operand reads best in decimal.
constexpr int32_t FIRST_HEX_IMMEDIATE = 16;
constexpr size_t BYTE_VALUES = 256;
constexpr size_t NIBBLE_VALUES = 16;

// The operand as a programmer writes it. Three hexadecimal digits with a
// leading zero ask for the two-byte form of a small value.
std::string OperandText(const InstructionEntry& entry, int32_t value, bool longForm) {
  switch (entry.m_eType) {
    case AddressingType::Indirect:
      return "[i]";
    case AddressingType::DirectPage:
      return "$" + UpperHex(static_cast<uint32_t>(value), 1);
    case AddressingType::Immediate:
      if (longForm) {
        return "#$" + UpperHex(static_cast<uint32_t>(value), 3);
      }
      if (value < FIRST_HEX_IMMEDIATE) {
        return "#" + std::to_string(value);
      }
      return "#$" + UpperHex(static_cast<uint32_t>(value), 1);
    case AddressingType::Unknown:
    case AddressingType::Implied:
    case AddressingType::EndOfList:
      break;
  }
  return "";
}

static_assert(INSTRUCTION_COUNT <= 256, "a row index is kept in a byte");

// One way to write a byte or a pair: a row, its operand and the text for
// it. Kept small, as thousands are looked up at random.
struct CChoice {
  bool m_bFound = false;
  bool m_bWarned = false;
  bool m_bCarried = false;  // a DirectPage operand beyond its nibble
  uint8_t m_nRow = 0;
  uint8_t m_nArgumentLength = 0;
  int16_t m_nValue = 0;                  // at most 12 bits
  std::array<char, 10> m_argument = {};  // the longest is "#$FFF"

  std::string_view Argument() const {
    return std::string_view(m_argument.data(), m_nArgumentLength);
  }
  // False when the text does not fit.
  bool SetArgument(std::string_view text) {
    if (text.size() > m_argument.size()) {
      return false;
    }
    std::copy(text.begin(), text.end(), m_argument.begin());
    m_nArgumentLength = static_cast<uint8_t>(text.size());
    return true;
  }
};

// Lower is what a programmer would rather write: no warning; the row whose
// opcode is the byte itself; the smallest operand; the earlier row.
auto Rank(const CChoice& choice, uint8_t byte0) {
  const bool opcodeDiffers = INSTRUCTION_TABLE[choice.m_nRow].m_byOpcode != byte0;
  return std::make_tuple(choice.m_bWarned, opcodeDiffers, choice.m_nValue, choice.m_nRow);
}

// The assembler's own reading of the text must give the bytes, and say
// whether it warns.
bool Reencodes(const InstructionEntry& entry, std::string_view argument, const CEncoding& code) {
  const CEncoding again = Assemble(
      entry.m_strMnemonic, argument, [](std::string_view) { return std::nullopt; },
      EncodingPass::PASS_FORWARD);
  return again.m_eStatus == LineStatus::LINE_OK && again.m_nLength == code.m_nLength &&
         again.m_byCode == code.m_byCode && again.m_message.IsEmpty() == code.m_message.IsEmpty();
}

class CDecodeTable {
 public:
  CDecodeTable() {
    m_pairBlocks.fill(NO_BLOCK);
    for (size_t row = 0; INSTRUCTION_TABLE[row].m_eType != AddressingType::EndOfList; ++row) {
      AddRow(row);
    }
    OfferCarries();
  }

  const CChoice& Single(uint8_t byte) const { return m_singles[byte]; }
  // Nothing when the two bytes make no instruction.
  const CChoice* Pair(uint8_t byte0, uint8_t byte1) const {
    const uint16_t block = m_pairBlocks[byte0];
    return block == NO_BLOCK ? nullptr : &m_pairs[block][byte1];
  }
  bool StartsPair(uint8_t byte0) const { return m_bStartsPair[byte0]; }

 private:
  // Every operand value that can give a different line, from the form of
  // the row: a byte takes 0 to 255, an address 12 bits, and above 255 a
  // page only its page digit counts. A DirectPage operand beyond its
  // nibble carries into the opcode; OfferCarries tries those.
  void AddRow(size_t row) {
    const InstructionEntry& entry = INSTRUCTION_TABLE[row];
    switch (entry.m_eForm) {
      case CodeForm::Single:
        Offer(row, 0, false);
        break;
      case CodeForm::Nibble:
        OfferValues(row, 0, BYTE_VALUES - 1, 1);
        break;
      case CodeForm::Carry:
        OfferValues(row, 0, NIBBLE_VALUES - 1, 1);
        break;
      case CodeForm::BytePair:
        OfferValues(row, 0, BYTE_VALUES - 1, 1);
        break;
      case CodeForm::Address:
        OfferValues(row, 0, WIDEST_ADDRESS, 1);
        break;
      case CodeForm::Page:
        OfferValues(row, 0, BYTE_VALUES - 1, 1);
        OfferValues(row, PAGE_SIZE, WIDEST_ADDRESS, PAGE_SIZE);
        break;
      case CodeForm::None:
        break;
    }
  }

  // Smallest carry first, so the first DirectPage line that reaches a byte
  // still without a line is the best one; done once every byte has a line.
  void OfferCarries() {
    for (size_t value = NIBBLE_VALUES; value < BYTE_VALUES && !EveryByteHasALine(); ++value) {
      for (size_t row = 0; INSTRUCTION_TABLE[row].m_eType != AddressingType::EndOfList; ++row) {
        if (INSTRUCTION_TABLE[row].m_eType == AddressingType::DirectPage) {
          Offer(row, static_cast<int32_t>(value), false, true);
        }
      }
    }
  }

  bool EveryByteHasALine() const {
    return std::all_of(m_singles.begin(), m_singles.end(),
                       [](const CChoice& choice) { return choice.m_bFound; });
  }

  void OfferValues(size_t row, size_t first, size_t last, size_t step) {
    const bool immediate = INSTRUCTION_TABLE[row].m_eType == AddressingType::Immediate;
    for (size_t value = first; value <= last; value += step) {
      Offer(row, static_cast<int32_t>(value), false);
      if (immediate) {
        Offer(row, static_cast<int32_t>(value), true);
      }
    }
  }

  // Keeps the encoding in its slot when it ranks better than what is there
  // and its text, read back by the encoder, gives the same bytes. One-byte
  // lines come from the short form, pairs from the long one.
  void Offer(size_t row, int32_t value, bool longForm, bool carried = false) {
    const InstructionEntry& entry = INSTRUCTION_TABLE[row];
    const CEncoding code = EmitCode(entry, value, longForm);
    if (code.m_eStatus != LineStatus::LINE_OK || code.m_nLength != (longForm ? 2u : 1u)) {
      return;
    }
    const uint8_t byte0 = code.m_byCode[0];
    CChoice& slot = longForm ? PairSlot(byte0, code.m_byCode[1]) : m_singles[byte0];
    CChoice offered;
    offered.m_bFound = true;
    offered.m_bWarned = !code.m_message.IsEmpty();
    offered.m_bCarried = carried;
    offered.m_nRow = static_cast<uint8_t>(row);
    offered.m_nValue = static_cast<int16_t>(value);
    if (slot.m_bFound && !(Rank(offered, byte0) < Rank(slot, byte0))) {
      return;
    }
    if (!offered.SetArgument(OperandText(entry, value, longForm)) ||
        !Reencodes(entry, offered.Argument(), code)) {
      return;
    }
    slot = offered;
    m_bStartsPair[byte0] = m_bStartsPair[byte0] || longForm;
  }

  // Few bytes start a pair, so only those get a block of choices, one for
  // each second byte.
  CChoice& PairSlot(uint8_t byte0, uint8_t byte1) {
    uint16_t& block = m_pairBlocks[byte0];
    if (block == NO_BLOCK) {
      block = static_cast<uint16_t>(m_pairs.size());
      m_pairs.emplace_back();
    }
    return m_pairs[block][byte1];
  }

  static constexpr uint16_t NO_BLOCK = 0xFFFF;
  std::array<CChoice, BYTE_VALUES> m_singles;
  std::array<uint16_t, BYTE_VALUES> m_pairBlocks;
  std::vector<std::array<CChoice, BYTE_VALUES>> m_pairs;
  std::array<bool, BYTE_VALUES> m_bStartsPair = {};
};

const CDecodeTable& Table() {
  static const CDecodeTable table;
  return table;
}

CDecodedInstruction FromChoice(const CChoice& choice, std::array<uint8_t, 2> code, size_t length) {
  CDecodedInstruction decoded;
  decoded.m_nRow = choice.m_nRow;
  decoded.m_nValue = choice.m_nValue;
  decoded.m_strArgument = choice.Argument();
  decoded.m_byCode = code;
  decoded.m_nLength = length;
  decoded.m_bWarned = choice.m_bWarned;
  decoded.m_bNotInstruction = choice.m_bCarried;
  return decoded;
}

}  // namespace

CDecodedInstruction DecodeByte(uint8_t byte) {
  // Every byte has a line: a DirectPage operand reaches any byte through the
  // carry.
  return FromChoice(Table().Single(byte), {byte, 0}, 1);
}

CDecodedInstruction DecodeAt(std::span<const uint8_t> memory, size_t address) {
  const CDecodeTable& table = Table();
  const uint8_t byte0 = memory[address];
  const bool roomForPair = address + 1 < memory.size();
  if (roomForPair && table.StartsPair(byte0)) {
    const uint8_t byte1 = memory[address + 1];
    const CChoice* pair = table.Pair(byte0, byte1);
    if (pair != nullptr && pair->m_bFound) {
      return FromChoice(*pair, {byte0, byte1}, 2);
    }
  }
  CDecodedInstruction decoded = DecodeByte(byte0);
  decoded.m_bCut = !roomForPair && table.StartsPair(byte0);
  return decoded;
}

}  // namespace epromasm
