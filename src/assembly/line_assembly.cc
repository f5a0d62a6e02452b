#include "assembly/line_assembly.h"

#include "common/messages.h"
#include "encoder/assemble.h"
#include "encoder/data_lines.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

// The fixup word a use keeps in the label table, all that its encoding
// again needs. An instruction's is its row and form, row << 1 | long form;
// a .BYTE item's is its byte's offset in the line with the top bit set.
// Rows are fewer than 2^7, so an instruction's word never has that bit; a
// line's text is shorter than 4 GiB, so its items are fewer than 2^31.
constexpr uint32_t FIXUP_BYTE_ITEM = 0x80000000u;

uint32_t PackFixup(const CLabelUse& use) {
  return (uint32_t{use.m_nRow} << 1) | (use.m_bLongForm ? 1u : 0u);
}

uint32_t PackByteFixup(uint32_t offset) {
  return FIXUP_BYTE_ITEM | offset;
}

bool IsByteFixup(uint32_t fixup) {
  return (fixup & FIXUP_BYTE_ITEM) != 0;
}

uint32_t ByteOffsetOf(uint32_t fixup) {
  return fixup & ~FIXUP_BYTE_ITEM;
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

// The lookup is a view of this object, which lives to the end of the call
// that takes it.
auto LookupIn(const CLabelTable& labels) {
  return [&labels](std::string_view name) { return labels.LookupLabel(name); };
}

// The lookup an instruction is encoded with: it keeps where the name it was
// asked for stands in the table, so that the line records the use of that
// name without a second search.
class CRememberingLookup {
 public:
  explicit CRememberingLookup(const CLabelTable& labels) : m_labels(labels) {}

  std::optional<int32_t> operator()(std::string_view name) const {
    m_strName = name;
    m_nIndex = m_labels.FindIndex(name);
    if (m_nIndex == CLabelTable::NO_LABEL) {
      return std::nullopt;
    }
    const CLabel& label = m_labels.ElementAt(m_nIndex);
    return label.IsDefined() ? std::optional<int32_t>(label.GetAddress()) : std::nullopt;
  }

  // Where `name` stands if it is the very text last looked up; NO_LABEL
  // otherwise.
  size_t IndexOf(std::string_view name) const {
    return name.data() == m_strName.data() && name.size() == m_strName.size()
               ? m_nIndex
               : CLabelTable::NO_LABEL;
  }

 private:
  const CLabelTable& m_labels;
  mutable std::string_view m_strName;
  mutable size_t m_nIndex = CLabelTable::NO_LABEL;
};

// An .EQU line gives its label the value; on an error the label keeps the
// line's address, as on any error line. The line has no code. (Data lines
// are few: kept out of line, they leave every instruction's path as short
// as it was.)
[[gnu::noinline]] void AssembleEqu(const CLineFields& fields, std::string_view text,
                                   int32_t address, size_t index, CSourceLineArray& lines,
                                   CLabelTable& labels) {
  const CEquValue equ = EvaluateEqu(fields.m_bHasLabel, fields.m_spanArgument.Of(text));
  if (fields.m_bHasLabel) {
    const std::string_view label = fields.m_spanLabel.Of(text);
    if (labels.DefineLabel(label, equ.m_bTaken ? equ.m_nValue : address)) {
      lines.SetMessage(index, DefinedTwiceMessage(label), LineStatus::LINE_OK,
                       MessageField::FIELD_LABEL);
    }
  }
  if (!equ.m_bTaken) {
    lines.SetMessage(index, equ.m_strMessage, LineStatus::LINE_ERROR, equ.m_eField);
  }
}

// A .BYTE line's bytes, and a use for each name item, at the line's address.
[[gnu::noinline]] void AssembleBytes(std::string_view argument, int32_t address, size_t index,
                                     CSourceLineArray& lines, CLabelTable& labels) {
  const CByteEncoding bytes = EncodeBytes(argument, LookupIn(labels));
  lines.SetCode(index, bytes.m_byCode);
  if (!bytes.m_strMessage.empty()) {
    lines.SetMessage(index, bytes.m_strMessage, bytes.m_eStatus, bytes.m_eField);
  }
  for (const CByteUse& use : bytes.m_uses) {
    labels.RecordUse(use.m_strName, address, RefKind::REF_BYTE, static_cast<int32_t>(index),
                     PackByteFixup(use.m_nOffset));
  }
}

// A forward .BYTE item with the label's final value: its own byte, or the
// whole line refused when the value does not fit.
void ReencodeByteItem(CSourceLineArray& lines, size_t index, uint32_t offset, int32_t value) {
  if (!FitsInByte(value)) {
    lines.SetCode(index, {});
    lines.SetMessage(index, ByteRangeMessage(value), LineStatus::LINE_ERROR,
                     MessageField::FIELD_ARGUMENT);
    return;
  }
  lines.SetCodeByte(index, offset, static_cast<uint8_t>(value));
}

}  // namespace

size_t AssembleLine(std::string_view text, CTextRange range, int32_t address, int32_t sourceLine,
                    CSourceLineArray& lines, CLabelTable& labels) {
  const CLineFields fields = TokenizeSourceLine(text);
  const size_t index = lines.Add(range, address, sourceLine);
  if (fields.m_eStatus == LineStatus::LINE_ERROR) {
    lines.SetMessage(index, TokenErrorMessage(fields, text), fields.m_eStatus,
                     MessageField::FIELD_TOKEN);
  }
  const std::string_view mnemonic = fields.m_spanMnemonic.Unclipped(text);
  const DataLine data = DataLineOf(mnemonic);
  // A tokenizer error stands on a data line too, and nothing is carried out.
  if (data == DataLine::DATA_EQU && fields.m_eStatus == LineStatus::LINE_OK) {
    AssembleEqu(fields, text, address, index, lines, labels);
    return index;
  }
  // Defined before the line is encoded, so that it can use its own label. A
  // name known only from earlier uses is being defined for the first time; a
  // name defined before would silently move, so say so. The label is the
  // line's first token, so a message about a later token takes precedence.
  if (fields.m_bHasLabel) {
    const std::string_view label = fields.m_spanLabel.Unclipped(text);
    const bool redefined = labels.DefineLabel(label, address);
    if (redefined && fields.m_eStatus == LineStatus::LINE_OK) {
      lines.SetMessage(index, DefinedTwiceMessage(label), LineStatus::LINE_OK,
                       MessageField::FIELD_LABEL);
    }
  }
  if (mnemonic.empty()) {
    return index;
  }
  const std::string_view argument = fields.m_spanArgument.Unclipped(text);
  if (data != DataLine::DATA_NONE) {
    if (fields.m_eStatus == LineStatus::LINE_OK) {
      AssembleBytes(argument, address, index, lines, labels);
    }
    return index;
  }
  const CRememberingLookup lookup(labels);
  const CEncoding encoding = Assemble(mnemonic, argument, lookup, EncodingPass::PASS_FIRST);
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
    const CLabelUse& use = *encoding.m_use;
    const auto line = static_cast<int32_t>(index);
    if (const size_t known = lookup.IndexOf(use.m_strName); known != CLabelTable::NO_LABEL) {
      labels.RecordUseAt(known, address, use.m_eKind, line, PackFixup(use));
    } else {
      labels.RecordUse(use.m_strName, address, use.m_eKind, line, PackFixup(use));
    }
  }
  return index;
}

void ReencodeForwardUse(const CLabelRef& ref, const CLabel& label, CSourceLineArray& lines) {
  const auto index = static_cast<size_t>(ref.m_nLine);
  if (lines.ElementAt(index).GetStatus() == LineStatus::LINE_OK) {
    const int32_t value = label.IsDefined() ? label.GetAddress() : 0;
    if (IsByteFixup(ref.m_nFixup)) {
      ReencodeByteItem(lines, index, ByteOffsetOf(ref.m_nFixup), value);
    } else {
      const InstructionEntry& entry = INSTRUCTION_TABLE[ref.m_nFixup >> 1];
      const bool longForm = (ref.m_nFixup & 1u) != 0;
      ApplyCode(lines, index, EmitCode(entry, value, longForm), MessageField::FIELD_ARGUMENT);
    }
  }
  // A name that no line defines would silently assemble as 0, or be refused
  // for a value nobody wrote.
  if (!label.IsDefined()) {
    lines.SetMessage(index, UndefinedLabelMessage(label.GetName()), LineStatus::LINE_ERROR,
                     MessageField::FIELD_ARGUMENT);
  }
}

}  // namespace epromasm
