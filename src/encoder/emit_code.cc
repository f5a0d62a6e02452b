// EmitCode: the instruction formats and the range rules of immediate values.
#include <string>

#include "encoder/instruction_table.h"
#include "source/source_line.h"

namespace {

// "$1F", or "-$1" for -1: how messages show an operand value.
std::string FormatValue(int32_t value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  std::string text = "$";
  if (value < 0) {
    magnitude = 0u - magnitude;
    text = "-$";
  }
  char digits[8];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[magnitude % 16];
    magnitude /= 16;
  } while (magnitude != 0);
  while (count > 0) {
    text += digits[--count];
  }
  return text;
}

constexpr uint8_t OPCODE_ADD = 0x20;
constexpr uint8_t OPCODE_SUB = 0x30;
constexpr uint8_t OPCODE_LDJ = 0x40;

std::string TooSmallMessage(int32_t value) {
  return "***Argument Error: The Immediate extended argument," + FormatValue(value) +
         " is too small!";
}

}  // namespace

void CSourceLine::SetCode(uint32_t byte0) {
  m_byCode[0] = static_cast<uint8_t>(byte0 & 0xFF);
  m_nLength = 1;
}

void CSourceLine::SetCode(uint32_t byte0, uint32_t byte1) {
  m_byCode[0] = static_cast<uint8_t>(byte0 & 0xFF);
  m_byCode[1] = static_cast<uint8_t>(byte1 & 0xFF);
  m_nLength = 2;
}

void CSourceLine::EmitCode(const InstructionEntry& entry, int32_t value, int32_t longForm) {
  switch (entry.m_nType) {
    case Implied:
    case Indirect:
      SetCode(entry.m_byOpcode);
      break;
    case DirectPage:
      // The operand shares the opcode byte: a larger value makes another
      // instruction, which the user must hear about.
      if (value < 0 || value > 15) {
        SetError("***Warning: The DirectPage argument," + FormatValue(value) +
                     " does not fit in 4 bits; it changes the opcode.",
                 m_nStatus);
      }
      SetCode(entry.m_byOpcode + static_cast<uint32_t>(value));
      break;
    case Immediate:
      EmitImmediate(entry, value, longForm);
      break;
    default:
      break;
  }
}

void CSourceLine::EmitImmediate(const InstructionEntry& entry, int32_t value, int32_t longForm) {
  const std::string_view mnemonic = entry.m_strMnemonic;
  const uint8_t opcode = entry.m_byOpcode;
  const bool isLda = mnemonic == "lda";

  // The Address form: the lowest hexadecimal digit joins the opcode, the
  // next two share the second byte, middle digit high.
  auto emitAddress = [&] {
    const int32_t d0 = value % 16;
    const int32_t d1 = (value / 16) % 16;
    const int32_t d2 = (value / 16 / 16) % 16;
    SetCode(static_cast<uint32_t>(OPCODE_LDJ + d0), static_cast<uint32_t>(d1 * 16 + d2));
  };

  if (value > 255) {
    if (isLda) {
      if ((value & 0xF000) != 0) {
        SetError("***Argument Error: The Immediate extended argument is too large!", LINE_ERROR);
        return;
      }
      if ((value & 0xFF) != 0) {
        SetError("***Warning: The Immediate extended argument," + FormatValue(value) +
                     "does not end in 00.  The lower byte is ignored.",
                 m_nStatus);
      }
      SetCode(static_cast<uint32_t>(value >> 8) & 0x0F);
    } else if (opcode == OPCODE_LDJ) {
      if (value > 4095) {
        SetError("***Syntax Error: Immediate Argument too large. It is greater than 0xfff (4096).",
                 LINE_RANGE_ERROR);
        return;
      }
      emitAddress();
    } else {
      SetError("***Syntax Error: Immediate Argument greater than 255.", LINE_RANGE_ERROR);
    }
    return;
  }

  if (value >= 16 || longForm == 1) {
    if (opcode == OPCODE_ADD || opcode == OPCODE_SUB) {
      SetCode(opcode, static_cast<uint32_t>(value));
    } else if (isLda) {
      SetError(TooSmallMessage(value), LINE_ERROR);
    } else if (mnemonic == "ldj") {
      emitAddress();
    } else {
      // ldp holds its operand in four bits only.
      SetError(
          "***Argument Error: The instruction doesn't support either arguments greater than 16 "
          "or leading zeros.",
          LINE_ERROR);
    }
    return;
  }

  if (value >= 1) {
    if (isLda) {
      SetError(TooSmallMessage(value), LINE_ERROR);
    } else if (opcode == OPCODE_LDJ) {
      SetCode(OPCODE_LDJ + static_cast<uint32_t>(value), 0);
    } else {
      SetCode(opcode + static_cast<uint32_t>(value));
    }
    return;
  }

  SetCode(isLda ? 0x10u : opcode + static_cast<uint32_t>(value));
}
