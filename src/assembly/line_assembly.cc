#include "assembly/line_assembly.h"

#include "common/messages.h"
#include "encoder/assemble.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

// The fixup word a use keeps in the label table: the row and the form.
uint32_t PackFixup(const CLabelUse& use) {
  return (uint32_t{use.m_nRow} << 1) | (use.m_bLongForm ? 1u : 0u);
}

// Which field an encoder message is about: an unknown mnemonic names the
// mnemonic, every other message the argument (or the mnemonic, when the
// line has none).
MessageField FieldOf(const CEncoding& encoding, std::string_view argument) {
  if (!encoding.m_bKnownMnemonic || argument.empty()) {
    return MessageField::FIELD_MNEMONIC;
  }
  return MessageField::FIELD_ARGUMENT;
}

void ApplyCode(CSourceLineArray& lines, size_t index, const CEncoding& encoding,
               MessageField field) {
  lines.SetCode(index, std::span<const uint8_t>(encoding.m_byCode.data(), encoding.m_nLength));
  if (!encoding.m_strMessage.empty()) {
    lines.SetMessage(index, encoding.m_strMessage, encoding.m_eStatus, field);
  }
}

}  // namespace

size_t AssembleLine(std::string_view text, CTextRange range, int32_t address, int32_t sourceLine,
                    CSourceLineArray& lines, CLabelTable& labels) {
  const CLineFields fields = TokenizeLine(text);
  const size_t index = lines.Add(CSourceLine(range, address, sourceLine));
  if (!fields.m_strError.empty()) {
    lines.SetMessage(index, fields.m_strError, fields.m_eStatus, MessageField::FIELD_TOKEN);
  }
  // Defined before the line is encoded, so that it can use its own label. A
  // name known only from earlier uses is being defined for the first time; a
  // name defined before would silently move, so say so. The label is the
  // line's first token, so a message about a later token takes precedence.
  if (fields.m_bHasLabel) {
    const std::string_view label = fields.m_spanLabel.Of(text);
    const bool redefined = labels.DefineLabel(label, address);
    if (redefined && fields.m_eStatus == LineStatus::LINE_OK) {
      lines.SetMessage(index, DefinedTwiceMessage(label), LineStatus::LINE_OK,
                       MessageField::FIELD_LABEL);
    }
  }
  const std::string_view mnemonic = fields.m_spanMnemonic.Of(text);
  if (mnemonic.empty()) {
    return index;
  }
  const std::string_view argument = fields.m_spanArgument.Of(text);
  const CEncoding encoding = Assemble(
      mnemonic, argument, [&labels](std::string_view name) { return labels.LookupLabel(name); },
      EncodingPass::PASS_FIRST);
  // A line that already has an error gets no code, but an unknown mnemonic
  // is still named.
  if (fields.m_eStatus == LineStatus::LINE_ERROR) {
    if (!encoding.m_bKnownMnemonic) {
      lines.SetMessage(index, encoding.m_strMessage, encoding.m_eStatus,
                       MessageField::FIELD_MNEMONIC);
    }
    return index;
  }
  ApplyCode(lines, index, encoding, FieldOf(encoding, argument));
  if (encoding.m_use) {
    labels.RecordUse(encoding.m_use->m_strName, address, encoding.m_use->m_eKind,
                     static_cast<int32_t>(index), PackFixup(*encoding.m_use));
  }
  return index;
}

void ReencodeForwardUse(const CLabelRef& ref, const CLabel& label, CSourceLineArray& lines) {
  const auto index = static_cast<size_t>(ref.m_nLine);
  if (lines.ElementAt(index).GetStatus() == LineStatus::LINE_OK) {
    const InstructionEntry& entry = INSTRUCTION_TABLE[ref.m_nFixup >> 1];
    const bool longForm = (ref.m_nFixup & 1u) != 0;
    const int32_t value = label.IsDefined() ? label.GetAddress() : 0;
    ApplyCode(lines, index, EmitCode(entry, value, longForm), MessageField::FIELD_ARGUMENT);
  }
  // A name that no line defines would silently assemble as 0, or be refused
  // for a value nobody wrote.
  if (!label.IsDefined()) {
    lines.SetMessage(index, UndefinedLabelMessage(label.GetName()), LineStatus::LINE_ERROR,
                     MessageField::FIELD_ARGUMENT);
  }
}

}  // namespace epromasm
