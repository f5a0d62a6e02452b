#include "encoder/data_lines.h"

#include <algorithm>

#include "common/messages.h"
#include "source/numeric.h"

namespace epromasm {

CEquValue EvaluateEqu(bool hasLabel, std::string_view argument) {
  CEquValue equ;
  if (!hasLabel || argument.empty()) {
    equ.m_message = hasLabel ? EquNeedsValueMessage() : EquNeedsLabelMessage();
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
      equ.m_message = NotANumberMessage(argument);
      break;
    case NumberForm::NUMBER_TOO_LARGE:
      equ.m_message = NumberTooLargeMessage(argument);
      break;
  }
  return equ;
}

namespace {

CByteEncoding RefusedBytes(CByteEncoding encoding, CMessage message, MessageField field,
                           CTextSpan item = {}) {
  encoding.m_byCode.clear();
  encoding.m_eStatus = LineStatus::LINE_ERROR;
  encoding.m_message = std::move(message);
  encoding.m_eField = field;
  encoding.m_spanItem = item;
  return encoding;
}

CTextSpan ItemSpan(size_t start, size_t length) {
  return CTextSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(length)};
}

}  // namespace

CByteEncoding EncodeBytes(std::string_view argument, const CLabelLookup& labels,
                          std::vector<CTextSpan>* numbers) {
  CByteEncoding encoding;
  if (argument.empty()) {
    return RefusedBytes(std::move(encoding), ByteNeedsValueMessage(), MessageField::FIELD_MNEMONIC);
  }
  encoding.m_byCode.reserve(static_cast<size_t>(std::count(argument.begin(), argument.end(), ',')) +
                            1);
  for (size_t start = 0; start <= argument.size();) {
    const size_t comma = std::min(argument.find(',', start), argument.size());
    const std::string_view item = argument.substr(start, comma - start);
    const CTextSpan span = ItemSpan(start, item.size());
    start = comma + 1;
    if (item.empty()) {
      return RefusedBytes(std::move(encoding), ByteSeparatorMessage(argument),
                          MessageField::FIELD_ARGUMENT);
    }
    int32_t value = 0;
    // The labels are asked first, as for an operand: a label may be named 7.
    const std::optional<int32_t> address = labels(item);
    if (address || LooksLikeLabel(item)) {
      value = address.value_or(0);
      encoding.m_uses.push_back(CByteUse{item, static_cast<uint32_t>(encoding.m_byCode.size())});
    } else {
      const CNumber number = ReadNumber(item);
      if (number.m_eForm != NumberForm::NUMBER_OK) {
        return RefusedBytes(std::move(encoding),
                            number.m_eForm == NumberForm::NUMBER_MALFORMED
                                ? NotANumberMessage(item)
                                : NumberTooLargeMessage(item),
                            MessageField::FIELD_ARGUMENT, span);
      }
      value = number.m_nValue;
      if (numbers != nullptr) {
        numbers->push_back(span);
      }
    }
    if (!FitsInByte(value)) {
      return RefusedBytes(std::move(encoding), ByteRangeMessage(value),
                          MessageField::FIELD_ARGUMENT, span);
    }
    encoding.m_byCode.push_back(static_cast<uint8_t>(value));
  }
  return encoding;
}

}  // namespace epromasm
