/*
 * Works out the value an .EQU line gives its label and the bytes a .BYTE line places. Both lean on
 * the same label lookup and expression code, but in a different order: .EQU reads a number first
 * and turns to names only when that is malformed, while .BYTE asks the labels first. With a label
 * 7 worth 200, .EQU 7 gives 7 and .BYTE 7 gives 200. An undefined name refuses an .EQU line but
 * counts as 0 in a .BYTE line. The names in the results are views into the argument text, which
 * must outlive them.
 */
#include "encoder/data_lines.h"

#include <algorithm>

#include "common/messages.h"
#include "encoder/expression.h"
#include "source/numeric.h"

namespace epromasm {

CNamedValue EvaluateNamedValue(std::string_view word, const CLabelLookup& labels, int32_t address) {
  CNamedValue value;
  if (!HoldsOperator(word)) {
    const std::optional<int32_t> found = labels(word);
    if (!found) {
      // A lone unknown word is reported as no number, not as undefined; VALUE_UNDEFINED is kept
      // for names inside an expression.
      value.m_eProblem = ValueProblem::VALUE_NOT_A_NUMBER;
      return value;
    }
    value.m_nValue = *found;
    value.m_uses.push_back(word);
    return value;
  }
  value.m_bExpression = true;
  // Parsed straight into the result, so the caller receives the expression even when it is refused
  // below.
  ParseExpressionInto(word, value.m_expression);
  const CExpression& expression = value.m_expression;
  if (!expression.IsRead()) {
    value.m_eProblem = ValueProblem::VALUE_EXPRESSION;
    value.m_eStatus = expression.m_eStatus;
    return value;
  }
  CExprValues values;
  for (const CTextSpan name : expression.m_names) {
    const std::string_view text = name.Of(word);
    const std::optional<int32_t> found = labels(text);
    if (!found) {
      value.m_eProblem = ValueProblem::VALUE_UNDEFINED;
      value.m_strName = text;
      return value;
    }
    values.push_back(*found);
  }
  // A second loop, so that uses are recorded only once every name has a value: in A+B with B
  // unknown, A leaves no use behind. A failure in the evaluation below keeps them.
  for (const CTextSpan name : expression.m_names) {
    value.m_uses.push_back(name.Of(word));
  }
  const CExprValue result = EvaluateExpression(expression, values, address);
  if (result.m_eStatus != ExprStatus::EXPR_OK) {
    value.m_eProblem = ValueProblem::VALUE_EXPRESSION;
    value.m_eStatus = result.m_eStatus;
    return value;
  }
  value.m_nValue = result.m_nValue;
  return value;
}

CEquValue EvaluateEqu(bool hasLabel, std::string_view argument) {
  // This lookup finds nothing, so any name is refused, while an expression without names can still
  // be worked out, with 0 as its address.
  return EvaluateEqu(
      hasLabel, argument, [](std::string_view) { return std::optional<int32_t>(); }, 0);
}

CEquValue EvaluateEqu(bool hasLabel, std::string_view argument, const CLabelLookup& labels,
                      int32_t address) {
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
    case NumberForm::NUMBER_MALFORMED: {
      // Only malformed text gets here. A number that is too large is refused without asking the
      // labels.
      CNamedValue named = EvaluateNamedValue(argument, labels, address);
      // Moved before the problem is looked at, so a refused value still hands over its expression
      // and the uses recorded so far.
      equ.m_uses = std::move(named.m_uses);
      equ.m_bExpression = named.m_bExpression;
      equ.m_expression = std::move(named.m_expression);
      switch (named.m_eProblem) {
        case ValueProblem::VALUE_OK:
          equ.m_bTaken = true;
          equ.m_nValue = named.m_nValue;
          break;
        case ValueProblem::VALUE_NOT_A_NUMBER:
          equ.m_message = NotANumberMessage(argument);
          break;
        case ValueProblem::VALUE_EXPRESSION:
          equ.m_message = ExpressionErrorMessage(named.m_eStatus, argument);
          break;
        case ValueProblem::VALUE_UNDEFINED:
          equ.m_message = EquNameNotDefinedMessage(argument, named.m_strName);
          break;
      }
      break;
    }
    case NumberForm::NUMBER_TOO_LARGE:
      equ.m_message = NumberTooLargeMessage(argument);
      break;
  }
  return equ;
}

namespace {

// Drops the bytes but keeps the uses and expressions gathered before the failure: SEG,300 ends
// with no code and one use of SEG at byte 0.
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

namespace {

// An item that is an expression: its names' uses in written order, then its
// value, 0 while a name is defined further down. False when it is refused.
[[gnu::noinline, gnu::cold]] bool EncodeByteExpression(std::string_view item, CTextSpan span,
                                                       const CLabelLookup& labels, int32_t address,
                                                       CByteEncoding& encoding, int32_t& value) {
  CByteExpression& entry = encoding.m_expressions.emplace_back();
  entry.m_spanItem = span;
  ParseExpressionInto(item, entry.m_expression);
  const CExpression& expression = entry.m_expression;
  if (!expression.IsRead()) {
    encoding.m_message = ExpressionErrorMessage(expression.m_eStatus, item);
    return false;
  }
  CExprValues values;
  // The item's byte is not stored yet, so the current size is its index. All names of the item
  // share it: in 1,A+B both A and B get offset 1.
  const auto offset = static_cast<uint32_t>(encoding.m_byCode.size());
  for (const CTextSpan name : expression.m_names) {
    const std::string_view text = name.Of(item);
    const std::optional<int32_t> found = labels(text);
    // The loop goes on after an unknown name, so that each name of the item still makes its use.
    entry.m_bForward = entry.m_bForward || !found;
    values.push_back(found.value_or(0));
    encoding.m_uses.push_back(CByteUse{text, offset, true});
  }
  value = 0;
  // With a name unknown the item is not evaluated: a result built on placeholder zeros could be
  // refused although the final one fits.
  if (!entry.m_bForward) {
    entry.m_value = EvaluateExpression(expression, values, address);
    if (entry.m_value.m_eStatus != ExprStatus::EXPR_OK) {
      encoding.m_message = ExpressionErrorMessage(entry.m_value.m_eStatus, item);
      return false;
    }
    value = entry.m_value.m_nValue;
  }
  return true;
}

}  // namespace

CByteEncoding EncodeBytes(std::string_view argument, const CLabelLookup& labels,
                          std::vector<CTextSpan>* numbers, int32_t address) {
  CByteEncoding encoding;
  if (argument.empty()) {
    return RefusedBytes(std::move(encoding), ByteNeedsValueMessage(), MessageField::FIELD_MNEMONIC);
  }
  encoding.m_byCode.reserve(static_cast<size_t>(std::count(argument.begin(), argument.end(), ',')) +
                            1);
  // The bound includes the end of the text, so a trailing comma yields an empty last item: for
  // "1," start becomes 2, equal to the size, and the line is refused. After a last item without a
  // comma, start is size + 1 and the loop ends.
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
    const std::optional<int32_t> known = labels(item);
    // Text that labels.Holds reports is kept out of the expression branch even without a value,
    // and is tested below as a plain item.
    if (!known && IsExpressionText(item) && !labels.Holds(item)) [[unlikely]] {
      if (!EncodeByteExpression(item, span, labels, address, encoding, value)) {
        // Taken out first, because the call below also moves the whole encoding and the order in
        // which arguments are evaluated is not fixed.
        CMessage message = std::move(encoding.m_message);
        return RefusedBytes(std::move(encoding), std::move(message), MessageField::FIELD_ARGUMENT,
                            span);
      }
    } else if (known || LooksLikeLabel(item)) {
      value = known.value_or(0);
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
      // Added before the range check, so 300 is listed here even though its line is refused.
      // Earlier contents of the vector stay.
      if (numbers != nullptr) {
        numbers->push_back(span);
      }
    }
    if (!FitsInByte(value)) {
      return RefusedBytes(std::move(encoding), ByteRangeMessage(value),
                          MessageField::FIELD_ARGUMENT, span);
    }
    // The cast keeps the low 8 bits, so -128 becomes 0x80, and both -1 and 255 become 0xFF.
    encoding.m_byCode.push_back(static_cast<uint8_t>(value));
  }
  return encoding;
}

}  // namespace epromasm
