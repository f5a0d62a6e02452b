// Assemble: from mnemonic and argument to an instruction table row and an
// operand value, noting the label it used on the way.
#include "encoder/assemble.h"

#include <array>
#include <vector>

#include "common/messages.h"
#include "source/characters.h"
#include "source/numeric.h"

namespace epromasm {

namespace {

// A bare name after a mnemonic whose Immediate row takes an address.
bool TakesBareAddress(const CMnemonicRows& rows) {
  return rows.OfType(AddressingType::Immediate).m_eForm == CodeForm::Address;
}

// What the argument gives. Filled in place, field by field, and read the
// same way: a record written in pieces and then copied whole stalls the
// processor, and every line with an argument has one.
struct COperand {
  int32_t m_nValue = 0;
  bool m_bLongForm = false;
  NumberForm m_eNumber = NumberForm::NUMBER_OK;  // how a text read as a number reads
  bool m_bExpression = false;                    // an expression, encoded apart (EncodeExpression)
  bool m_bLabel = false;                         // a label, whose use is noted
  bool m_bForward = false;                       // a label that is not defined (yet)
  RefKind m_eKind = RefKind::REF_LDJ;            // how a label is used
  std::string_view m_strLabel;                   // its name
};

// How an operand that no defined label has is read.
enum class OperandReading : uint8_t {
  READ_NUMBER,
  READ_LABEL,  // a name defined further down
  READ_EXPRESSION,
};

constexpr uint8_t CLASS_LETTER = 1;
constexpr uint8_t CLASS_BRACKET = 2;
constexpr uint8_t CLASS_OPERATOR = 4;

// What each character tells of an operand, so that one pass over it, one
// load a character, answers both "a name?" and "an expression?".
constexpr std::array<uint8_t, 256> CHARACTER_CLASSES = [] {
  std::array<uint8_t, 256> classes{};
  for (size_t c = 0; c < classes.size(); ++c) {
    const char character = static_cast<char>(c);
    classes[c] = static_cast<uint8_t>(
        (IsLetter(character) ? CLASS_LETTER : 0) |
        (character == '[' || character == ']' ? CLASS_BRACKET : 0) |
        (EXPR_OPERATOR_CHARS.find(character) != std::string_view::npos ? CLASS_OPERATOR : 0));
  }
  return classes;
}();

// A text with an operator character is an expression unless it is a
// number ("-5") or a name the table holds already, defined or used: the
// reading it had before expressions were read stands.
// `held`: the table holds the text as a name, only used so far.
OperandReading ReadingWithOperator(std::string_view text, bool held) {
  // Of the numbers only a negative one holds an operator character.
  if (text.front() == '-' && IsNumber(text)) {
    return OperandReading::READ_NUMBER;
  }
  return held ? OperandReading::READ_LABEL : OperandReading::READ_EXPRESSION;
}

// Asked of every operand that no label has: numbers above all, most of
// which start with '$' (one that holds an operator is found an expression
// when it is refused as a number).
OperandReading ReadingOf(std::string_view text, bool held) {
  if (text.empty() || text.front() == '$') {
    return OperandReading::READ_NUMBER;
  }
  uint8_t classes = 0;
  for (char c : text) {
    classes = static_cast<uint8_t>(classes | CHARACTER_CLASSES[static_cast<uint8_t>(c)]);
  }
  if ((classes & CLASS_OPERATOR) != 0) [[unlikely]] {
    return ReadingWithOperator(text, held);
  }
  return (classes & (CLASS_LETTER | CLASS_BRACKET)) == CLASS_LETTER ? OperandReading::READ_LABEL
                                                                    : OperandReading::READ_NUMBER;
}

// A label known by now gives its address (or its .EQU value); a name that
// looks like a label but is not defined yet gives 0 in the long form, the
// length its final address will have. Either way the use is noted.
template <typename FLookup>
OperandReading EvaluateLabel(std::string_view name, RefKind kind, const FLookup& labels,
                             COperand& operand) {
  // One search tells a defined name, one only used so far and one never seen.
  const int64_t found = labels.Search(name);
  const std::optional<int32_t> address = CLabelLookup::AddressOf(found);
  if (!address) {
    const OperandReading reading = ReadingOf(name, found == CLabelLookup::NOT_DEFINED);
    if (reading != OperandReading::READ_LABEL) {
      return reading;
    }
  }
  operand.m_nValue = address.value_or(0);
  operand.m_bLongForm = true;
  operand.m_bLabel = true;
  operand.m_bForward = !address;
  operand.m_eKind = kind;
  operand.m_strLabel = name;
  return OperandReading::READ_LABEL;
}

// A text that is no label: a number, or an expression when no number reads
// it and it holds an operator. True for a number written with a leading
// zero.
bool EvaluateNumber(std::string_view text, COperand& operand) {
  const CNumber number = ReadNumber(text);
  if (number.m_eForm == NumberForm::NUMBER_MALFORMED && HoldsOperator(text)) [[unlikely]] {
    operand.m_bExpression = true;
    return false;
  }
  operand.m_eNumber = number.m_eForm;
  operand.m_nValue = number.m_nValue;
  return number.m_bLeadingZero;
}

// The whole argument: a label, or '$' and hexadecimal digits, or decimal,
// or an expression.
template <typename FLookup>
void EvaluateDirectPage(std::string_view argument, const FLookup& labels, COperand& operand) {
  switch (EvaluateLabel(argument, RefKind::REF_DIRECTPAGE, labels, operand)) {
    case OperandReading::READ_LABEL:
      operand.m_bLongForm = false;  // plays no part in a DirectPage encoding
      return;
    case OperandReading::READ_EXPRESSION:
      operand.m_bExpression = true;
      return;
    case OperandReading::READ_NUMBER:
      break;
  }
  EvaluateNumber(argument, operand);
}

// After '#' (or a bare name for an address): a label, or '$' and
// hexadecimal digits (a leading zero asks for the long form), or decimal,
// or an expression.
template <typename FLookup>
void EvaluateImmediate(std::string_view argument, const InstructionEntry& entry,
                       const FLookup& labels, COperand& operand) {
  const RefKind kind =
      entry.m_eForm == CodeForm::Address ? RefKind::REF_LDJ : RefKind::REF_IMMEDIATE;
  std::string_view text = argument;
  if (text.front() == '#') {
    text.remove_prefix(1);
  }
  switch (EvaluateLabel(text, kind, labels, operand)) {
    case OperandReading::READ_LABEL:
      // ldp has no two-byte form to ask for: a name gives it its value alone.
      operand.m_bLongForm = entry.m_eForm != CodeForm::Nibble;
      return;
    case OperandReading::READ_EXPRESSION:
      operand.m_bExpression = true;
      return;
    case OperandReading::READ_NUMBER:
      break;
  }
  operand.m_bLongForm = EvaluateNumber(text, operand);
}

// An lda of a label defined further down cannot be judged before the
// label's address is known: the page form is one byte, whatever the page.
bool IsProvisional(const InstructionEntry& entry, bool forward, EncodingPass pass) {
  return pass == EncodingPass::PASS_FIRST && forward && entry.m_eForm == CodeForm::Page;
}

// The addressing type that the argument's form asks for; the mnemonic's
// rows tell whether a bare name is an address.
AddressingType ClassifyArgument(std::string_view argument, const CMnemonicRows& rows) {
  if (argument.empty()) {
    return AddressingType::Implied;
  }
  if (argument.front() == '#') {
    return AddressingType::Immediate;
  }
  if (argument == "[i]") {
    return AddressingType::Indirect;
  }
  if (IsLetter(argument.front()) && TakesBareAddress(rows)) {
    return AddressingType::Immediate;
  }
  // An address is all an ldj takes, so every expression is one, whatever it
  // starts with.
  if (TakesBareAddress(rows) && IsExpressionText(argument)) [[unlikely]] {
    return AddressingType::Immediate;
  }
  return AddressingType::DirectPage;
}

}  // namespace

bool LooksLikeLabel(std::string_view text) {
  // Asked of every operand that no label has: numbers above all, most of
  // which start with '$'.
  if (text.empty() || text.front() == '$') {
    return false;
  }
  bool hasLetter = false;
  for (char c : text) {
    if (c == '[' || c == ']') {
      return false;
    }
    hasLetter = hasLetter || IsLetter(c);
  }
  return hasLetter;
}

const InstructionEntry* FindRowFor(std::string_view mnemonic, std::string_view argument) {
  if (mnemonic.empty()) {
    return nullptr;
  }
  const CMnemonicRows* rows = FindMnemonicRows(mnemonic);
  if (rows == nullptr) {
    return nullptr;
  }
  const InstructionEntry& entry = rows->OfType(ClassifyArgument(argument, *rows));
  return entry.m_eType == AddressingType::EndOfList ? nullptr : &entry;
}

namespace {

// The refusals are made out of line: their messages' strings would cost the
// encoding of every line a larger frame.
[[gnu::noinline, gnu::cold]] void Refuse(CEncoding& encoding, CMessage message) {
  encoding.m_eStatus = LineStatus::LINE_ERROR;
  encoding.m_message = std::move(message);
}

[[gnu::noinline, gnu::cold]] void RefuseMnemonic(CEncoding& encoding, std::string_view mnemonic) {
  Refuse(encoding, UnknownMnemonicMessage(mnemonic));
  encoding.m_bKnownMnemonic = false;
}

[[gnu::noinline, gnu::cold]] void RefuseType(CEncoding& encoding, std::string_view mnemonic,
                                             AddressingType type, const CMnemonicRows& rows) {
  Refuse(encoding, WrongTypeMessage(mnemonic, AddressingTypeName(type),
                                    AddressingTypeName(rows.First().m_eType)));
}

[[gnu::noinline, gnu::cold]] void RefuseExpression(CEncoding& encoding, std::string_view argument,
                                                   ExprStatus status) {
  Refuse(encoding, ExpressionErrorMessage(status, argument));
}

[[gnu::noinline, gnu::cold]] void RefuseNumber(CEncoding& encoding, std::string_view argument,
                                               NumberForm form) {
  Refuse(encoding, form == NumberForm::NUMBER_MALFORMED ? NotANumberMessage(argument)
                                                        : NumberTooLargeMessage(argument));
}

// The code of an operand expression that reads: a name defined further
// down is 0 for now, as a label used before its definition is; an lda of
// one cannot be judged before its address is known.
void EmitExpressionCode(CEncoding& encoding, const InstructionEntry& entry, bool forward,
                        int32_t value, bool longForm, EncodingPass pass) {
  if (IsProvisional(entry, forward, pass)) {
    EmitCodeInto(encoding, entry, 0, false);
  } else {
    EmitCodeInto(encoding, entry, forward ? 0 : value, longForm);
  }
}

// An operand expression that the first pass's lookup reads in one pass,
// encoded as EncodeExpression encodes the general reading's. (Out of line:
// the other instructions' encoding keeps its registers.)
[[gnu::noinline]] bool EncodeReadExpression(CEncoding& encoding, const InstructionEntry& entry,
                                            std::string_view argument,
                                            const CFirstPassLookup& labels, EncodingPass pass) {
  if (!labels.ReadExpression(argument.substr(ExpressionStartOf(argument)))) {
    return false;
  }
  const CQuickExpression& expression = labels.Expression();
  EmitExpressionCode(encoding, entry, expression.m_bForward, expression.m_nValue,
                     ExpressionLongForm(entry, expression.m_bLeadingZero, expression.m_bHasStar,
                                        expression.m_nNames > 0),
                     pass);
  encoding.m_bReadExpression = true;
  return true;
}

// One result object, returned from every path, so that it is built in the
// caller's place and never moved: the code of every line passes here.
template <typename FLookup>
CEncoding AssembleWith(std::string_view mnemonic, std::string_view argument, const FLookup& labels,
                       EncodingPass pass) {
  CEncoding encoding;
  if (mnemonic.empty()) {
    return encoding;
  }
  const CMnemonicRows* rows = FindMnemonicRows(mnemonic);
  if (rows == nullptr) {
    RefuseMnemonic(encoding, mnemonic);
    return encoding;
  }
  const AddressingType type = ClassifyArgument(argument, *rows);
  const InstructionEntry& entry = rows->OfType(type);
  if (entry.m_eType == AddressingType::EndOfList) {
    RefuseType(encoding, mnemonic, type, *rows);
    return encoding;
  }
  COperand operand;
  if (type == AddressingType::DirectPage) {
    EvaluateDirectPage(argument, labels, operand);
  } else if (type == AddressingType::Immediate) {
    EvaluateImmediate(argument, entry, labels, operand);
  }
  if (operand.m_eNumber != NumberForm::NUMBER_OK) {
    RefuseNumber(encoding, argument, operand.m_eNumber);
    return encoding;
  }
  if (operand.m_bExpression) [[unlikely]] {
    encoding.m_nExpressionRow = static_cast<uint8_t>(&entry - INSTRUCTION_TABLE.data());
    if constexpr (requires { labels.ReadExpression(argument); }) {
      if (EncodeReadExpression(encoding, entry, argument, labels, pass)) {
        return encoding;
      }
    }
    encoding.m_bExpression = true;
    return encoding;
  }
  if (IsProvisional(entry, operand.m_bForward, pass)) {
    EmitCodeInto(encoding, entry, 0, false);
  } else {
    EmitCodeInto(encoding, entry, operand.m_nValue, operand.m_bLongForm);
  }
  // The use stands even when the value is then refused.
  if (operand.m_bLabel) {
    encoding.m_use.emplace(CLabelUse{operand.m_strLabel, operand.m_eKind,
                                     static_cast<uint8_t>(&entry - INSTRUCTION_TABLE.data()),
                                     operand.m_bLongForm});
  }
  return encoding;
}

}  // namespace

CEncoding Assemble(std::string_view mnemonic, std::string_view argument, const CLabelLookup& labels,
                   EncodingPass pass) {
  return AssembleWith(mnemonic, argument, labels, pass);
}

// Out of line: the first pass's loop over the lines keeps its values in
// registers when the encoder is a call of its own.
[[gnu::noinline]] CEncoding Assemble(std::string_view mnemonic, std::string_view argument,
                                     const CFirstPassLookup& labels, EncodingPass pass) {
  return AssembleWith(mnemonic, argument, labels, pass);
}

RefKind ExpressionKindOf(const InstructionEntry& entry) {
  if (entry.m_eType == AddressingType::DirectPage) {
    return RefKind::REF_DIRECTPAGE;
  }
  return entry.m_eForm == CodeForm::Address ? RefKind::REF_LDJ : RefKind::REF_IMMEDIATE;
}

bool ExpressionLongForm(const InstructionEntry& entry, bool leadingZero, bool hasStar,
                        bool hasNames) {
  if (entry.m_eType == AddressingType::DirectPage) {
    return false;  // plays no part in a DirectPage encoding
  }
  // ldp has no two-byte form to ask for with a name or '*'.
  if (entry.m_eForm == CodeForm::Nibble) {
    return leadingZero;
  }
  return leadingZero || hasStar || hasNames;
}

bool ExpressionLongForm(const InstructionEntry& entry, const CExpression& expression) {
  return ExpressionLongForm(entry, expression.m_bLeadingZero, expression.m_bHasStar,
                            !expression.m_names.empty());
}

[[gnu::cold]] CEncoding EncodeExpression(const InstructionEntry& entry, std::string_view argument,
                                         const CExpression& expression, bool forward,
                                         const CExprValue& value, EncodingPass pass) {
  CEncoding encoding;
  if (!expression.IsRead()) {
    RefuseExpression(encoding, argument, expression.m_eStatus);
    return encoding;
  }
  if (!forward && value.m_eStatus != ExprStatus::EXPR_OK) {
    RefuseExpression(encoding, argument, value.m_eStatus);
    return encoding;
  }
  EmitExpressionCode(encoding, entry, forward, value.m_nValue,
                     ExpressionLongForm(entry, expression), pass);
  return encoding;
}

}  // namespace epromasm
