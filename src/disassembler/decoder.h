// Decoding code bytes back into instructions: for every byte, and every byte
// pair, the line a programmer would write, chosen among the lines that the
// encoder turns into exactly those bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/hex.h"
#include "encoder/instruction_table.h"

namespace epromasm {

// One instruction as the source is to write it.
struct CDecodedInstruction {
  size_t m_nRow = 0;  // the instruction table row that gives the bytes
  int32_t m_nValue = 0;
  std::string_view m_strArgument;  // the operand as written; its encoding is checked
  std::array<uint8_t, 2> m_byCode = {};
  size_t m_nLength = 0;  // 1 or 2
  // The encoder warns about the line; then one of the two notes below says
  // why.
  bool m_bWarned = false;
  // Only an operand that carries into the opcode gives this byte: it is
  // data, or a byte no instruction of the table produces.
  bool m_bNotInstruction = false;
  // The byte would start a two-byte form, but the memory ends after it.
  bool m_bCut = false;

  // No instruction gives the byte as it stands: the source holds it as
  // data, a .BYTE line.
  bool IsData() const { return m_bNotInstruction || m_bCut; }
  const InstructionEntry& Entry() const { return INSTRUCTION_TABLE[m_nRow]; }
  std::string_view Mnemonic() const { return Entry().m_strMnemonic; }
  // A two-byte instruction that loads a 12-bit address, which a label may
  // stand for.
  bool LoadsAddress() const { return m_nLength == 2 && Entry().m_eForm == CodeForm::Address; }
};

// The disassembly writes hexadecimal in upper case, at least `width` digits.
inline std::string UpperHex(uint32_t value, size_t width) {
  return FormatHex(value, width, '0', HexCase::HEX_UPPER);
}

// The instruction at `address` of the program memory; `address` is below
// the memory's size. A pair is taken whenever the two bytes make one.
CDecodedInstruction DecodeAt(std::span<const uint8_t> memory, size_t address);

// The line chosen for one byte standing alone.
CDecodedInstruction DecodeByte(uint8_t byte);

}  // namespace epromasm
