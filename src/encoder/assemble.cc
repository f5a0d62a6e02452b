// Assemble: from mnemonic and argument to an instruction table row and an
// operand value, noting the label it used on the way.
#include "encoder/assemble.h"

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
  bool m_bLabel = false;                         // a label, whose use is noted
  bool m_bForward = false;                       // a label that is not defined (yet)
  RefKind m_eKind = RefKind::REF_LDJ;            // how a label is used
  std::string_view m_strLabel;                   // its name
};

// A label known by now gives its address (or its .EQU value); a name that
// looks like a label but is not defined yet gives 0 in the long form, the
// length its final address will have. Either way the use is noted.
bool EvaluateLabel(std::string_view name, RefKind kind, const CLabelLookup& labels,
                   COperand& operand) {
  const std::optional<int32_t> address = labels(name);
  if (!address && !LooksLikeLabel(name)) {
    return false;
  }
  operand.m_nValue = address.value_or(0);
  operand.m_bLongForm = true;
  operand.m_bLabel = true;
  operand.m_bForward = !address;
  operand.m_eKind = kind;
  operand.m_strLabel = name;
  return true;
}

// The whole argument: a label, or '$' and hexadecimal digits, or decimal.
void EvaluateDirectPage(std::string_view argument, const CLabelLookup& labels, COperand& operand) {
  if (EvaluateLabel(argument, RefKind::REF_DIRECTPAGE, labels, operand)) {
    operand.m_bLongForm = false;  // plays no part in a DirectPage encoding
    return;
  }
  const CNumber number = ReadNumber(argument);
  operand.m_eNumber = number.m_eForm;
  operand.m_nValue = number.m_nValue;
}

// After '#' (or a bare name for an address): a label, or '$' and
// hexadecimal digits (a leading zero asks for the long form), or decimal.
void EvaluateImmediate(std::string_view argument, const InstructionEntry& entry,
                       const CLabelLookup& labels, COperand& operand) {
  const RefKind kind =
      entry.m_eForm == CodeForm::Address ? RefKind::REF_LDJ : RefKind::REF_IMMEDIATE;
  std::string_view text = argument;
  if (text.front() == '#') {
    text.remove_prefix(1);
  }
  if (EvaluateLabel(text, kind, labels, operand)) {
    // ldp has no two-byte form to ask for: a name gives it its value alone.
    operand.m_bLongForm = entry.m_eForm != CodeForm::Nibble;
    return;
  }
  const CNumber number = ReadNumber(text);
  operand.m_eNumber = number.m_eForm;
  operand.m_nValue = number.m_nValue;
  operand.m_bLongForm = number.m_bLeadingZero;
}

// An lda of a label defined further down cannot be judged before the
// label's address is known: the page form is one byte, whatever the page.
bool IsProvisional(const InstructionEntry& entry, const COperand& operand, EncodingPass pass) {
  return pass == EncodingPass::PASS_FIRST && operand.m_bForward && entry.m_eForm == CodeForm::Page;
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

[[gnu::noinline, gnu::cold]] void RefuseNumber(CEncoding& encoding, std::string_view argument,
                                               NumberForm form) {
  Refuse(encoding, form == NumberForm::NUMBER_MALFORMED ? NotANumberMessage(argument)
                                                        : NumberTooLargeMessage(argument));
}

}  // namespace

// One result object, returned from every path, so that it is built in the
// caller's place and never moved: the code of every line passes here.
CEncoding Assemble(std::string_view mnemonic, std::string_view argument, const CLabelLookup& labels,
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
  if (IsProvisional(entry, operand, pass)) {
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

}  // namespace epromasm
