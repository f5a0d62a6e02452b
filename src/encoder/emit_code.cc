// EmitCode: the instruction formats and the range rules of immediate values.
#include "encoder/emit_code.h"

#include "common/messages.h"

namespace epromasm {

namespace {

// Byte arithmetic keeps the low 8 bits of the integer result.
uint8_t LowByte(int64_t value) {
  return static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFFu);
}

CEncoding Code(int64_t byte0) {
  CEncoding encoding;
  encoding.m_byCode = {LowByte(byte0), 0};
  encoding.m_nLength = 1;
  return encoding;
}

CEncoding Code(int64_t byte0, int64_t byte1) {
  CEncoding encoding;
  encoding.m_byCode = {LowByte(byte0), LowByte(byte1)};
  encoding.m_nLength = 2;
  return encoding;
}

CEncoding Refused(std::string_view message, LineStatus status) {
  CEncoding encoding;
  encoding.m_eStatus = status;
  encoding.m_strMessage = message;
  return encoding;
}

CEncoding Warned(CEncoding encoding, std::string message) {
  encoding.m_strMessage = std::move(message);
  return encoding;
}

// The ranges an immediate value falls into, in the order the rules test them.
enum class ImmediateRange {
  Large,        // above 255
  Wide,         // 16 to 255, or the long form asked for
  Small,        // 1 to 15
  NotPositive,  // 0 and below
};

ImmediateRange RangeOf(int32_t value, bool longForm) {
  if (value > 255) {
    return ImmediateRange::Large;
  }
  if (value >= 16 || longForm) {
    return ImmediateRange::Wide;
  }
  return value >= 1 ? ImmediateRange::Small : ImmediateRange::NotPositive;
}

// The lowest hexadecimal digit joins the opcode, the next two share the
// second byte, middle digit high (truncating division, as for any value).
CEncoding AddressCode(uint8_t opcode, int32_t value) {
  const int32_t d0 = value % 16;
  const int32_t d1 = (value / 16) % 16;
  const int32_t d2 = (value / 16 / 16) % 16;
  return Code(int64_t{opcode} + d0, d1 * 16 + d2);
}

CEncoding PageCode(int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large: {
      if ((value & 0xF000) != 0) {
        return Refused(LDA_TOO_LARGE_MESSAGE, LineStatus::LINE_ERROR);
      }
      CEncoding encoding = Code((value >> 8) & 0x0F);
      if ((value & 0xFF) != 0) {
        encoding = Warned(encoding, LdaLowByteMessage(value));
      }
      return encoding;
    }
    case ImmediateRange::Wide:
    case ImmediateRange::Small:
      return Refused(LdaTooSmallMessage(value), LineStatus::LINE_ERROR);
    case ImmediateRange::NotPositive:
      break;
  }
  // The page form has no room for a sign.
  if (value < 0) {
    return Warned(Code(0x10), LdaBelowZeroMessage(value));
  }
  return Code(0x10);
}

// A value below 0 without the long form borrows from the opcode, and 0 gives
// the first byte of the two-byte form alone, so that the processor takes the
// next instruction's byte as the operand.
CEncoding NotPositiveCode(uint8_t opcode, int32_t value, bool hasTwoByteForm) {
  CEncoding encoding = Code(int64_t{opcode} + value);
  if (value < 0) {
    return Warned(encoding, ImmediateBelowZeroMessage(value));
  }
  if (hasTwoByteForm) {
    return Warned(encoding, ZeroStartsTwoByteFormMessage(opcode));
  }
  return encoding;
}

CEncoding BytePairCode(uint8_t opcode, int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large:
      return Refused(GREATER_THAN_255_MESSAGE, LineStatus::LINE_RANGE_ERROR);
    case ImmediateRange::Wide:
      return Code(opcode, value);
    case ImmediateRange::Small:
      break;
    case ImmediateRange::NotPositive:
      return NotPositiveCode(opcode, value, true);
  }
  return Code(int64_t{opcode} + value);
}

CEncoding AddressFormCode(uint8_t opcode, int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large:
      if (value > 4095) {
        return Refused(GREATER_THAN_FFF_MESSAGE, LineStatus::LINE_RANGE_ERROR);
      }
      return AddressCode(opcode, value);
    case ImmediateRange::Small:
      return AddressCode(opcode, value);
    case ImmediateRange::Wide:
      // The long form of a value below 0 (a label there, or #$0FFFFFFFF)
      // borrows from the opcode as the short form does, and says so alike.
      if (value < 0) {
        return Warned(AddressCode(opcode, value), ImmediateBelowZeroMessage(value));
      }
      return AddressCode(opcode, value);
    case ImmediateRange::NotPositive:
      break;
  }
  return NotPositiveCode(opcode, value, true);
}

// ldp holds its operand in four bits only.
CEncoding ImmediateNibbleCode(uint8_t opcode, int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large:
      return Refused(GREATER_THAN_255_MESSAGE, LineStatus::LINE_RANGE_ERROR);
    case ImmediateRange::Wide:
      return Refused(LDP_REFUSED_MESSAGE, LineStatus::LINE_ERROR);
    case ImmediateRange::Small:
      break;
    case ImmediateRange::NotPositive:
      return NotPositiveCode(opcode, value, false);
  }
  return Code(int64_t{opcode} + value);
}

// The operand shares the opcode byte: a larger value makes another
// instruction, which the user must hear about.
CEncoding DirectPageCode(uint8_t opcode, int32_t value) {
  CEncoding encoding = Code(int64_t{opcode} + value);
  if (value < 0 || value > 15) {
    encoding = Warned(encoding, DirectPageWideMessage(value));
  }
  return encoding;
}

}  // namespace

CEncoding EmitCode(const InstructionEntry& entry, int32_t value, bool longForm) {
  const uint8_t opcode = entry.m_byOpcode;
  const ImmediateRange range = RangeOf(value, longForm);
  switch (entry.m_eForm) {
    case CodeForm::Single:
      return Code(opcode);
    case CodeForm::Nibble:
      return ImmediateNibbleCode(opcode, value, range);
    case CodeForm::Carry:
      return DirectPageCode(opcode, value);
    case CodeForm::BytePair:
      return BytePairCode(opcode, value, range);
    case CodeForm::Address:
      return AddressFormCode(opcode, value, range);
    case CodeForm::Page:
      return PageCode(value, range);
    case CodeForm::None:
      break;
  }
  return CEncoding{};
}

}  // namespace epromasm
