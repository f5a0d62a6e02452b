/*
 * Turns the operand of an .EQU or .BYTE line into a value or bytes, or into an error message with
 * the field it belongs to. Both read numbers through ReadNumber, but only .BYTE consults the
 * labels, so an .EQU value never depends on another label. A .BYTE name without a definition
 * counts as 0 and still fills its byte, which keeps later offsets in place.
 */
#include "encoder/data_lines.h"

#include <algorithm>

#include "common/messages.h"
#include "source/numeric.h"

namespace epromasm {

CEquValue EvaluateEqu(bool hasLabel, std::string_view argument) {
  CEquValue equ;
  if (!hasLabel || argument.empty()) {
    equ.m_strMessage = hasLabel ? EQU_NEEDS_VALUE_MESSAGE : EQU_NEEDS_LABEL_MESSAGE;
    equ.m_eField = MessageField::FIELD_MNEMONIC;
    return equ;
  }
  const CNumber number = ReadNumber(argument);
  switch (number.m_eForm) {
    case NumberForm::NUMBER_OK:
      equ.m_bTaken = true;
      equ.m_nValue = number.m_nValue;
      break;
    case NumberForm::NUMBER_MALFORMED:
      equ.m_strMessage = NotANumberMessage(argument);
      break;
    case NumberForm::NUMBER_TOO_LARGE:
      equ.m_strMessage = NumberTooLargeMessage(argument);
      break;
  }
  return equ;
}

namespace {

// Drops the bytes but keeps m_uses, so "SEG,$1G" still reports the use of SEG.
CByteEncoding RefusedBytes(CByteEncoding encoding, std::string message, LineStatus status,
                           MessageField field) {
  encoding.m_byCode.clear();
  encoding.m_eStatus = status;
  encoding.m_strMessage = std::move(message);
  encoding.m_eField = field;
  return encoding;
}

}  // namespace

CByteEncoding EncodeBytes(std::string_view argument, const CLabelLookup& labels) {
  CByteEncoding encoding;
  if (argument.empty()) {
    return RefusedBytes(std::move(encoding), std::string(BYTE_NEEDS_VALUE_MESSAGE),
                        LineStatus::LINE_ERROR, MessageField::FIELD_MNEMONIC);
  }
  encoding.m_byCode.reserve(static_cast<size_t>(std::count(argument.begin(), argument.end(), ',')) +
                            1);
  // The bound includes size() so that a trailing comma yields a last, empty item: "1," has size 2,
  // and start becomes 2 after the first item. For "1" start also becomes 2, past size 1, and the
  // loop ends.
  for (size_t start = 0; start <= argument.size();) {
    const size_t comma = std::min(argument.find(',', start), argument.size());
    const std::string_view item = argument.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) {
      return RefusedBytes(std::move(encoding), ByteSeparatorMessage(argument),
                          LineStatus::LINE_ERROR, MessageField::FIELD_ARGUMENT);
    }
    int32_t value = 0;
    // The labels are asked first, as for an operand: a label may be named 7.
    const std::optional<int32_t> address = labels(item);
    if (address || LooksLikeLabel(item)) {
      value = address.value_or(0);
      // The offset is the code size before this item's byte is appended. The name views the
      // argument, which must outlive the result.
      encoding.m_uses.push_back(CByteUse{item, static_cast<uint32_t>(encoding.m_byCode.size())});
    } else {
      const CNumber number = ReadNumber(item);
      if (number.m_eForm != NumberForm::NUMBER_OK) {
        return RefusedBytes(std::move(encoding),
                            number.m_eForm == NumberForm::NUMBER_MALFORMED
                                ? NotANumberMessage(item)
                                : NumberTooLargeMessage(item),
                            LineStatus::LINE_ERROR, MessageField::FIELD_ARGUMENT);
      }
      value = number.m_nValue;
    }
    if (!FitsInByte(value)) {
      return RefusedBytes(std::move(encoding), ByteRangeMessage(value), LineStatus::LINE_ERROR,
                          MessageField::FIELD_ARGUMENT);
    }
    // The cast keeps the low eight bits: -1 becomes $FF, -128 becomes $80.
    encoding.m_byCode.push_back(static_cast<uint8_t>(value));
  }
  return encoding;
}

}  // namespace epromasm
