// Assemble: from mnemonic and argument to an instruction table row and an
// operand value, recording every use of a label on the way.
#include <string>

#include "encoder/instruction_table.h"
#include "source/numeric.h"
#include "source/source_line.h"
#include "symbols/label_table.h"

namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A number never holds a letter unless it starts with '$'; an indirect
// operand is bracketed. Everything else with a letter names a label.
bool LooksLikeLabel(std::string_view text) {
  bool hasLetter = false;
  for (char c : text) {
    if (c == '[' || c == ']') {
      return false;
    }
    hasLetter = hasLetter || IsLetter(c);
  }
  return hasLetter && text.front() != '$';
}

}  // namespace

int32_t CSourceLine::Assemble(CLabelTable& labels, int32_t lineIndex, int32_t address) {
  m_nLength = 0;
  if (address != -2) {
    m_nAddress = address;
  }
  const std::string_view mnemonic = GetMnemonic();
  if (mnemonic.empty()) {
    return 0;
  }
  const InstructionEntry& first = FindMnemonic(mnemonic);
  if (first.m_nType == EndOfList) {
    SetError("***Syntax Error: Unknown Mnemonic: " + std::string(mnemonic), LINE_ERROR);
  }
  if (m_nStatus == LINE_ERROR) {
    return 0;
  }
  const int32_t type = ClassifyArgument();
  const InstructionEntry& entry = FindInstruction(first, type);
  if (entry.m_nType == EndOfList) {
    SetError("***Syntax Error: Mnemonic: " + std::string(mnemonic) +
                 ", has wrong addressing type: " + std::string(AddressingTypeName(type)) +
                 ". It should be of type: " + std::string(AddressingTypeName(first.m_nType)) + ".",
             LINE_ERROR);
  }
  if (m_nStatus != LINE_OK) {
    return 0;
  }
  int32_t value = 0;
  int32_t longForm = 0;
  if (type == DirectPage) {
    EvaluateDirectPage(labels, lineIndex, value);
  } else if (type == Immediate) {
    EvaluateImmediate(labels, lineIndex, value, longForm);
  }
  EmitCode(entry, value, longForm);
  return m_nLength;
}

int32_t CSourceLine::ClassifyArgument() const {
  const std::string_view argument = GetArgument();
  if (argument.empty()) {
    return Implied;
  }
  if (argument.front() == '#') {
    return Immediate;
  }
  if (argument == "[i]") {
    return Indirect;
  }
  if (IsLetter(argument.front())) {
    return GetMnemonic() == "ldj" ? Immediate : DirectPage;
  }
  return DirectPage;
}

bool CSourceLine::FindLabelValue(CLabelTable& labels, std::string_view name, int32_t kind,
                                 int32_t lineIndex, int32_t& value) {
  const int32_t index = labels.FindLabel(name);
  if (index == -1) {
    return false;
  }
  const CLabel& label = labels.ElementAt(index);
  value = label.GetAddress();
  if (lineIndex != -1) {
    // A use before the definition stays forward even when an earlier use
    // already entered the name, so that it is encoded again once the
    // address is known.
    if (label.IsDefined()) {
      labels.AddBackwardRefAt(index, m_nAddress, kind, lineIndex);
    } else {
      labels.AddForwardRefAt(index, m_nAddress, kind, lineIndex);
    }
  }
  return true;
}

void CSourceLine::EvaluateDirectPage(CLabelTable& labels, int32_t lineIndex, int32_t& value) {
  const std::string_view argument = GetArgument();
  if (FindLabelValue(labels, argument, REF_DIRECTPAGE, lineIndex, value)) {
    return;
  }
  if (LooksLikeLabel(argument)) {
    if (lineIndex != -1) {
      labels.AddForwardRef(argument, m_nAddress, REF_DIRECTPAGE, lineIndex);
    }
    value = 0;
    return;
  }
  int32_t leadingZero = 0;
  value =
      argument.front() == '$' ? HexToInt(argument.substr(1), leadingZero) : DecimalToInt(argument);
}

void CSourceLine::EvaluateImmediate(CLabelTable& labels, int32_t lineIndex, int32_t& value,
                                    int32_t& longForm) {
  const std::string_view argument = GetArgument();
  const int32_t kind = GetMnemonic() == "ldj" ? REF_LDJ : REF_IMMEDIATE;
  // An ldj operand that starts with a letter is written without '#'.
  const std::string_view operand = argument.front() == '#' ? argument.substr(1) : argument;
  if (FindLabelValue(labels, operand, kind, lineIndex, value)) {
    longForm = 1;
    return;
  }
  if (LooksLikeLabel(operand)) {
    if (lineIndex != -1) {
      labels.AddForwardRef(operand, m_nAddress, kind, lineIndex);
    }
    // The long form with 0 has the length that the final address will have.
    value = 0;
    longForm = 1;
    return;
  }
  const std::string_view digits = argument.substr(1);
  if (!digits.empty() && digits.front() == '$') {
    value = HexToInt(digits.substr(1), longForm);
  } else {
    value = DecimalToInt(digits);
    longForm = 0;
  }
}
