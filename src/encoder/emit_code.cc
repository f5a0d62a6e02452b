// EmitCode: the instruction formats and the range rules of immediate values.
#include "encoder/emit_code.h"

#include "common/messages.h"

namespace epromasm {

namespace {

// Byte arithmetic keeps the low 8 bits of the integer result.
uint8_t LowByte(int64_t value) {
  return static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFFu);
}

void Code(CEncoding& encoding, int64_t byte0) {
  encoding.m_byCode = {LowByte(byte0), 0};
  encoding.m_nLength = 1;
}

void Code(CEncoding& encoding, int64_t byte0, int64_t byte1) {
  encoding.m_byCode = {LowByte(byte0), LowByte(byte1)};
  encoding.m_nLength = 2;
}

// Messages are made out of line: their strings would cost the encoding of
// every line a larger frame. A warning's message is made from the value
// (or opcode) it is about.
template <auto MESSAGE>
[[gnu::noinline, gnu::cold]] void Refuse(CEncoding& encoding, LineStatus status) {
  encoding.m_eStatus = status;
  encoding.m_message = MESSAGE();
}

template <auto MESSAGE, typename TValue>
[[gnu::noinline, gnu::cold]] void Warn(CEncoding& encoding, TValue value) {
  encoding.m_message = MESSAGE(value);
}

template <auto MESSAGE>
[[gnu::noinline, gnu::cold]] void RefuseValue(CEncoding& encoding, int32_t value) {
  encoding.m_eStatus = LineStatus::LINE_ERROR;
  encoding.m_message = MESSAGE(value);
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
void AddressCode(CEncoding& encoding, uint8_t opcode, int32_t value) {
  const int32_t d0 = value % 16;
  const int32_t d1 = (value / 16) % 16;
  const int32_t d2 = (value / 16 / 16) % 16;
  Code(encoding, int64_t{opcode} + d0, d1 * 16 + d2);
}

void PageCode(CEncoding& encoding, int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large:
      if ((value & 0xF000) != 0) {
        Refuse<LdaTooLargeMessage>(encoding, LineStatus::LINE_ERROR);
        return;
      }
      Code(encoding, (value >> 8) & 0x0F);
      if ((value & 0xFF) != 0) {
        Warn<LdaLowByteMessage>(encoding, value);
      }
      return;
    case ImmediateRange::Wide:
    case ImmediateRange::Small:
      RefuseValue<LdaTooSmallMessage>(encoding, value);
      return;
    case ImmediateRange::NotPositive:
      break;
  }
  Code(encoding, 0x10);
  // The page form has no room for a sign.
  if (value < 0) {
    Warn<LdaBelowZeroMessage>(encoding, value);
  }
}

// A value below 0 without the long form borrows from the opcode, and 0 gives
// the first byte of the two-byte form alone, so that the processor takes the
// next instruction's byte as the operand.
void NotPositiveCode(CEncoding& encoding, uint8_t opcode, int32_t value, bool hasTwoByteForm) {
  Code(encoding, int64_t{opcode} + value);
  if (value < 0) {
    Warn<ImmediateBelowZeroMessage>(encoding, value);
  } else if (hasTwoByteForm) {
    Warn<ZeroStartsTwoByteFormMessage>(encoding, opcode);
  }
}

void BytePairCode(CEncoding& encoding, uint8_t opcode, int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large:
      Refuse<GreaterThan255Message>(encoding, LineStatus::LINE_RANGE_ERROR);
      return;
    case ImmediateRange::Wide:
      Code(encoding, opcode, value);
      return;
    case ImmediateRange::Small:
      Code(encoding, int64_t{opcode} + value);
      return;
    case ImmediateRange::NotPositive:
      NotPositiveCode(encoding, opcode, value, true);
      return;
  }
}

void AddressFormCode(CEncoding& encoding, uint8_t opcode, int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large:
      if (value > 4095) {
        Refuse<GreaterThanFffMessage>(encoding, LineStatus::LINE_RANGE_ERROR);
        return;
      }
      AddressCode(encoding, opcode, value);
      return;
    case ImmediateRange::Small:
      AddressCode(encoding, opcode, value);
      return;
    case ImmediateRange::Wide:
      AddressCode(encoding, opcode, value);
      // The long form of a value below 0 (a label there, or #$0FFFFFFFF)
      // borrows from the opcode as the short form does, and says so alike.
      if (value < 0) {
        Warn<ImmediateBelowZeroMessage>(encoding, value);
      }
      return;
    case ImmediateRange::NotPositive:
      NotPositiveCode(encoding, opcode, value, true);
      return;
  }
}

// ldp holds its operand in four bits only.
void ImmediateNibbleCode(CEncoding& encoding, uint8_t opcode, int32_t value, ImmediateRange range) {
  switch (range) {
    case ImmediateRange::Large:
      Refuse<GreaterThan255Message>(encoding, LineStatus::LINE_RANGE_ERROR);
      return;
    case ImmediateRange::Wide:
      Refuse<LdpRefusedMessage>(encoding, LineStatus::LINE_ERROR);
      return;
    case ImmediateRange::Small:
      Code(encoding, int64_t{opcode} + value);
      return;
    case ImmediateRange::NotPositive:
      NotPositiveCode(encoding, opcode, value, false);
      return;
  }
}

// The operand shares the opcode byte: a larger value makes another
// instruction, which the user must hear about.
void DirectPageCode(CEncoding& encoding, uint8_t opcode, int32_t value) {
  Code(encoding, int64_t{opcode} + value);
  if (value < 0 || value > 15) {
    Warn<DirectPageWideMessage>(encoding, value);
  }
}

}  // namespace

void EmitCodeInto(CEncoding& encoding, const InstructionEntry& entry, int32_t value,
                  bool longForm) {
  const uint8_t opcode = entry.m_byOpcode;
  const ImmediateRange range = RangeOf(value, longForm);
  switch (entry.m_eForm) {
    case CodeForm::Single:
      Code(encoding, opcode);
      return;
    case CodeForm::Nibble:
      ImmediateNibbleCode(encoding, opcode, value, range);
      return;
    case CodeForm::Carry:
      DirectPageCode(encoding, opcode, value);
      return;
    case CodeForm::BytePair:
      BytePairCode(encoding, opcode, value, range);
      return;
    case CodeForm::Address:
      AddressFormCode(encoding, opcode, value, range);
      return;
    case CodeForm::Page:
      PageCode(encoding, value, range);
      return;
    case CodeForm::None:
      return;
  }
}

CEncoding EmitCode(const InstructionEntry& entry, int32_t value, bool longForm) {
  CEncoding encoding;
  EmitCodeInto(encoding, entry, value, longForm);
  return encoding;
}

}  // namespace epromasm
