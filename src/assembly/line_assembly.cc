#include "assembly/line_assembly.h"

#include <algorithm>
#include <vector>

#include "common/inline_vector.h"
#include "common/messages.h"
#include "encoder/assemble.h"
#include "encoder/data_lines.h"
#include "source/characters.h"
#include "source/numeric.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

// The fixup word a use keeps in the label table, all that its encoding
// again needs. An instruction's is its row and form, row << 1 | long form;
// a .BYTE item's is its byte's offset in the line with the top bit set.
// Rows are fewer than 2^7, so an instruction's word never has that bit; a
// line's text is shorter than 4 GiB, so its items are fewer than 2^31.
constexpr uint32_t FIXUP_BYTE_ITEM = 0x80000000u;
// A name inside an expression: the forward pass reads the expression again
// from the line (an instruction's operand, or the .BYTE item of that byte)
// and works it out with every name's final value. Offsets of items stay
// below 2^30: a line that long is beyond what the source reader takes.
constexpr uint32_t FIXUP_EXPRESSION = 0x40000000u;
// With FIXUP_EXPRESSION on an instruction's use: the rest of the word is the
// index of the expression the first pass kept (CKeptExpressions), and the
// forward pass reads nothing again.
constexpr uint32_t FIXUP_KEPT = 0x20000000u;
constexpr size_t KEPT_LIMIT = FIXUP_KEPT;

uint32_t PackByteFixup(uint32_t offset) {
  return FIXUP_BYTE_ITEM | offset;
}

bool IsByteFixup(uint32_t fixup) {
  return (fixup & FIXUP_BYTE_ITEM) != 0;
}

uint32_t ByteOffsetOf(uint32_t fixup) {
  return fixup & ~(FIXUP_BYTE_ITEM | FIXUP_EXPRESSION);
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

// The bytes of the line a message about `field` points at; a field the line
// lacks gives the line from its first non-blank character.
CTextSpan SpanOfField(const CLineFields& fields, MessageField field) {
  CTextSpan span;
  switch (field) {
    case MessageField::FIELD_LINE:
      break;
    case MessageField::FIELD_LABEL:
      span = fields.m_spanLabel;
      break;
    case MessageField::FIELD_MNEMONIC:
      span = fields.m_spanMnemonic;
      break;
    case MessageField::FIELD_ARGUMENT:
      span = fields.m_spanArgument;
      break;
    case MessageField::FIELD_TOKEN:
      span = fields.m_spanError;
      break;
  }
  return span.m_nLength == 0 ? fields.m_spanLine : span;
}

uint32_t ColumnOf(std::string_view piece, std::string_view text) {
  return static_cast<uint32_t>(piece.data() - text.data());
}

// The message of an encoding, kept out of line: most lines have none.
[[gnu::noinline, gnu::cold]] void KeepMessage(CSourceLineArray& lines, size_t index,
                                              const CEncoding& encoding, CTextSpan span) {
  lines.SetMessage(index, encoding.m_message, encoding.m_eStatus, span);
}

// `span` is asked for only when the encoding has a message.
template <typename FSpan>
void ApplyCode(CSourceLineArray& lines, size_t index, const CEncoding& encoding,
               const FSpan& span) {
  lines.SetCode(index, std::span<const uint8_t>(encoding.m_byCode.data(), encoding.m_nLength));
  if (!encoding.m_message.IsEmpty()) {
    KeepMessage(lines, index, encoding, span());
  }
}

// What an editor shows of an expression: where it and its operators stand,
// and its value once every name of it is known. `place` is where the
// expression stands in its line.
[[gnu::noinline, gnu::cold]] void KeepExpression(CLineSyntaxTable& syntax, size_t index,
                                                 CTextSpan place, const CExpression& expression,
                                                 bool forward, const CExprValue& value) {
  const uint32_t start = place.m_nStart;
  CExpressionItem& item = syntax.m_expressions.emplace_back();
  item.m_nLine = static_cast<uint32_t>(index);
  item.m_nFirstOperator = static_cast<uint32_t>(syntax.m_operators.size());
  item.m_nOperatorCount = static_cast<uint32_t>(expression.m_operators.size());
  for (const CTextSpan span : expression.m_operators) {
    syntax.m_operators.push_back(CTextSpan{start + span.m_nStart, span.m_nLength});
  }
  item.m_span = place;
  item.m_bRead = expression.IsRead();
  item.m_bValued = item.m_bRead && !forward && value.m_eStatus == ExprStatus::EXPR_OK;
  item.m_nValue = value.m_nValue;
}

// An .EQU line gives its label the value; on an error the label keeps the
// line's address, as on any error line. The line has no code. (Data lines
// are few: kept out of line, they leave every instruction's path as short
// as it was.)
[[gnu::noinline]] void AssembleEqu(const CLineFields& fields, std::string_view text,
                                   int32_t address, size_t index, CSourceLineArray& lines,
                                   CLabelTable& labels, CLineSyntaxTable* syntax) {
  const std::string_view argument = fields.m_spanArgument.Of(text);
  // Worked out before the line's own label is set: its names are those of
  // earlier lines.
  const CEquValue equ = EvaluateEqu(fields.m_bHasLabel, argument,
                                    CFirstPassLookup(labels, address, nullptr), address);
  for (const std::string_view name : equ.m_uses) {
    labels.RecordUse(name, address, RefKind::REF_VALUE, static_cast<int32_t>(index), 0,
                     ColumnOf(name, text));
  }
  if (syntax != nullptr && equ.m_bExpression) {
    KeepExpression(
        *syntax, index, fields.m_spanArgument, equ.m_expression, false,
        CExprValue{equ.m_nValue, equ.m_bTaken ? ExprStatus::EXPR_OK : ExprStatus::EXPR_SYNTAX});
  }
  if (fields.m_bHasLabel) {
    const std::string_view label = fields.m_spanLabel.Of(text);
    if (labels.DefineLabel(label, equ.m_bTaken ? equ.m_nValue : address,
                           static_cast<int32_t>(index), fields.m_spanLabel.m_nStart,
                           DefinitionKind::DEF_EQU)) {
      lines.SetMessage(index, DefinedTwiceMessage(label), LineStatus::LINE_OK,
                       SpanOfField(fields, MessageField::FIELD_LABEL));
    }
  }
  if (!equ.m_bTaken) {
    lines.SetMessage(index, equ.m_message, LineStatus::LINE_ERROR,
                     SpanOfField(fields, equ.m_eField));
  }
}

// A .BYTE line's bytes, and a use for each name item, at the line's address.
[[gnu::noinline]] void AssembleBytes(const CLineFields& fields, std::string_view text,
                                     int32_t address, size_t index, CSourceLineArray& lines,
                                     CLabelTable& labels, CLineSyntaxTable* syntax) {
  std::vector<CTextSpan> numbers;
  const CFirstPassLookup lookup(labels, address, nullptr);
  const CByteEncoding bytes = EncodeBytes(fields.m_spanArgument.Unclipped(text), lookup,
                                          syntax != nullptr ? &numbers : nullptr, address);
  lines.SetCode(index, bytes.m_byCode);
  if (!bytes.m_message.IsEmpty()) {
    CTextSpan span = SpanOfField(fields, bytes.m_eField);
    if (bytes.m_spanItem.m_nLength > 0) {
      span = CTextSpan{fields.m_spanArgument.m_nStart + bytes.m_spanItem.m_nStart,
                       bytes.m_spanItem.m_nLength};
    }
    lines.SetMessage(index, bytes.m_message, bytes.m_eStatus, span);
  }
  for (const CByteUse& use : bytes.m_uses) {
    const uint32_t fixup =
        PackByteFixup(use.m_nOffset) | (use.m_bExpression ? FIXUP_EXPRESSION : 0);
    labels.RecordUse(use.m_strName, address, RefKind::REF_BYTE, static_cast<int32_t>(index), fixup,
                     ColumnOf(use.m_strName, text));
  }
  if (syntax != nullptr) {
    for (const CByteExpression& item : bytes.m_expressions) {
      KeepExpression(*syntax, index,
                     CTextSpan{fields.m_spanArgument.m_nStart + item.m_spanItem.m_nStart,
                               item.m_spanItem.m_nLength},
                     item.m_expression, item.m_bForward, item.m_value);
    }
  }
  if (syntax != nullptr) {
    for (const CTextSpan number : numbers) {
      syntax->m_numberItems.push_back(CNumberItem{
          static_cast<uint32_t>(index),
          CTextSpan{fields.m_spanArgument.m_nStart + number.m_nStart, number.m_nLength}});
    }
  }
}

// The uses of an operand expression that the lookup read in one pass, as
// the general reading below records them; one with a name defined further
// down is read again from its line in the forward pass.
void RecordReadExpressionUses(const CQuickExpression& expression, const CEncoding& encoding,
                              std::string_view text, std::string_view argument, int32_t address,
                              size_t index, CLabelTable& labels) {
  const uint8_t row = encoding.m_nExpressionRow;
  const InstructionEntry& entry = INSTRUCTION_TABLE[row];
  const bool longForm = ExpressionLongForm(entry, expression.m_bLeadingZero, expression.m_bHasStar,
                                           expression.m_nNames > 0);
  const uint32_t fixup = FIXUP_EXPRESSION | PackFixup(row, longForm);
  const RefKind kind = ExpressionKindOf(entry);
  const auto line = static_cast<int32_t>(index);
  const uint32_t offset = ExpressionStartOf(argument);
  const uint32_t start = ColumnOf(argument, text) + offset;
  for (size_t i = 0; i < expression.m_nNames; ++i) {
    const CQuickName& name = expression.m_names[i];
    if (name.m_nEntry != CQuickName::NO_ENTRY) [[likely]] {
      labels.RecordUseAt(name.m_nEntry, address, kind, line, fixup, start + name.m_nStart);
    } else {
      // A name seen first in this line: the table enters it with its first use.
      const std::string_view rest = argument.substr(offset + name.m_nStart);
      size_t length = 0;
      while (length < rest.size() && !IsOperatorChar(rest[length])) {
        ++length;
      }
      labels.RecordUse(rest.substr(0, length), address, kind, line, fixup, start + name.m_nStart);
    }
  }
}

// An instruction whose operand is an expression, read here with the row
// Assemble found and the line's address for its '*', when the one-pass
// reading declines or an editor asks for the record of the reading. Each
// name is looked up once: its entry gives the value now and records the use
// at its column. An expression with a forward name is kept as read, for the
// forward pass to work it out again without reading the line.
[[gnu::noinline]] void AssembleExpressionLine(const CLineFields& fields, std::string_view text,
                                              int32_t address, size_t index, uint8_t row,
                                              CSourceLineArray& lines, CLabelTable& labels,
                                              CLineSyntaxTable* syntax, CKeptExpressions* kept) {
  const InstructionEntry& entry = INSTRUCTION_TABLE[row];
  const std::string_view argument = fields.m_spanArgument.Unclipped(text);
  const uint32_t offset = ExpressionStartOf(argument);
  const std::string_view source(argument.data() + offset, argument.size() - offset);
  CExpression expression;
  ParseExpressionInto(source, expression);
  // The table entry of each name (NO_LABEL for one never seen) and its value.
  CInlineVector<size_t, 4> entries;
  CExprValues values;
  bool forward = false;
  CExprValue value;
  if (expression.IsRead()) {
    for (const CTextSpan name : expression.m_names) {
      const size_t found = labels.FindIndex(name.Of(source));
      entries.push_back(found);
      if (found != CLabelTable::NO_LABEL && labels.ElementAt(found).IsDefined()) {
        values.push_back(labels.ElementAt(found).GetAddress());
      } else {
        forward = true;
        values.push_back(0);
      }
    }
    if (!forward) {
      value = EvaluateExpression(expression, values, address);
    }
  }
  const CEncoding encoding =
      EncodeExpression(entry, argument, expression, forward, value, EncodingPass::PASS_FIRST);
  ApplyCode(lines, index, encoding,
            [&] { return SpanOfField(fields, FieldOf(encoding, argument)); });
  if (syntax != nullptr) {
    KeepExpression(*syntax, index,
                   CTextSpan{fields.m_spanArgument.m_nStart + offset,
                             fields.m_spanArgument.m_nLength - offset},
                   expression, forward, value);
  }
  if (!expression.IsRead()) {
    return;
  }
  const bool longForm = ExpressionLongForm(entry, expression);
  // Only an expression with a forward name is worked out again; its uses
  // index the copy kept of it.
  CKeptExpression* keep = nullptr;
  uint32_t fixup = FIXUP_EXPRESSION | PackFixup(row, longForm);
  if (kept != nullptr && forward && kept->size() < KEPT_LIMIT) {
    fixup = FIXUP_EXPRESSION | FIXUP_KEPT | static_cast<uint32_t>(kept->size());
    keep = &kept->push_back(CKeptExpression{});
    keep->m_spanArgument = fields.m_spanArgument;
    keep->m_nOffset = offset;
    keep->m_nRow = row;
    keep->m_bLongForm = longForm;
    keep->m_nodes = std::move(expression.m_nodes);
  }
  const RefKind kind = ExpressionKindOf(entry);
  const auto line = static_cast<int32_t>(index);
  for (size_t i = 0; i < expression.m_names.size(); ++i) {
    const std::string_view name = expression.m_names[i].Of(source);
    const uint32_t column = ColumnOf(name, text);
    size_t used = entries[i];
    if (used != CLabelTable::NO_LABEL) {
      labels.RecordUseAt(used, address, kind, line, fixup, column);
    } else {
      // A name seen first in this line: the table enters it with its first use.
      used = labels.RecordUse(name, address, kind, line, fixup, column);
    }
    if (keep != nullptr) {
      keep->m_labels.push_back(static_cast<uint32_t>(used));
    }
  }
}

// A forward .BYTE item with the label's final value: its own byte, or the
// whole line refused when the value does not fit.
void ReencodeByteItem(CSourceLineArray& lines, size_t index, uint32_t offset, int32_t value,
                      CTextSpan item) {
  if (!FitsInByte(value)) {
    lines.SetCode(index, {});
    lines.SetMessage(index, ByteRangeMessage(value), LineStatus::LINE_ERROR, item);
    return;
  }
  lines.SetCodeByte(index, offset, static_cast<uint8_t>(value));
}

size_t EndOf(CTextSpan span) {
  return size_t{span.m_nStart} + span.m_nLength;
}

// The comment is all that follows the last field read; the tokenizer's own
// comment span starts after a second word past the argument.
uint32_t CommentStart(std::string_view text, const CLineFields& fields) {
  if (fields.m_eState != ParseState::PARSE_DONE) {
    return static_cast<uint32_t>(text.size());
  }
  size_t start = fields.m_spanLine.m_nStart;
  if (fields.m_bHasLabel) {
    start = std::max(start, EndOf(fields.m_spanLabel) + 1);  // and its colon
  }
  for (const CTextSpan span : {fields.m_spanMnemonic, fields.m_spanArgument, fields.m_spanError}) {
    if (span.m_nLength > 0) {
      start = std::max(start, EndOf(span));
    }
  }
  while (start < text.size() && IsBlank(text[start])) {
    ++start;
  }
  return static_cast<uint32_t>(std::min(start, text.size()));
}

MnemonicKind KindOf(DataLine data, std::string_view mnemonic) {
  if (mnemonic.empty()) {
    return MnemonicKind::MNEMONIC_NONE;
  }
  switch (data) {
    case DataLine::DATA_EQU:
      return MnemonicKind::MNEMONIC_EQU;
    case DataLine::DATA_BYTE:
      return MnemonicKind::MNEMONIC_BYTE;
    case DataLine::DATA_INCLUDE:
      return MnemonicKind::MNEMONIC_INCLUDE;
    case DataLine::DATA_INCBIN:
      return MnemonicKind::MNEMONIC_INCBIN;
    case DataLine::DATA_NONE:
      break;
  }
  return FindMnemonicRows(mnemonic) != nullptr ? MnemonicKind::MNEMONIC_INSTRUCTION
                                               : MnemonicKind::MNEMONIC_UNKNOWN;
}

// What an editor shows of the line, worked out here once. (Out of line: the
// command line never asks.)
[[gnu::noinline]] void KeepSyntax(const CLineFields& fields, std::string_view text,
                                  CLineSyntaxTable& syntax) {
  CLineSyntax& line = syntax.m_lines.emplace_back();
  line.m_spanLine = fields.m_spanLine;
  line.m_bHasLabel = fields.m_bHasLabel;
  line.m_spanLabel = fields.m_spanLabel;
  line.m_spanMnemonic = fields.m_spanMnemonic;
  line.m_spanArgument = fields.m_spanArgument;
  line.m_nCommentStart = CommentStart(text, fields);
  const std::string_view mnemonic = fields.m_spanMnemonic.Of(text);
  const std::string_view argument = fields.m_spanArgument.Of(text);
  line.m_eMnemonic = KindOf(DataLineOf(mnemonic), mnemonic);
  if (line.m_eMnemonic == MnemonicKind::MNEMONIC_INSTRUCTION) {
    if (const InstructionEntry* row = FindRowFor(mnemonic, argument)) {
      line.m_nRow = static_cast<uint8_t>(row - INSTRUCTION_TABLE.data());
    }
  }
  line.m_bNumberArgument =
      !argument.empty() && IsNumber(argument.starts_with('#') ? argument.substr(1) : argument);
}

}  // namespace

size_t AssembleLine(std::string_view text, CTextRange range, int32_t address, int32_t sourceLine,
                    CSourceLineArray& lines, CLabelTable& labels, CLineSyntaxTable* syntax,
                    CKeptExpressions* kept) {
  const CLineFields fields = TokenizeSourceLine(text);
  const size_t index = lines.Add(range, address, sourceLine);
  if (syntax != nullptr) {
    KeepSyntax(fields, text, *syntax);
  }
  if (fields.m_eStatus == LineStatus::LINE_ERROR) {
    lines.SetMessage(index, TokenErrorMessage(fields, text), fields.m_eStatus,
                     SpanOfField(fields, MessageField::FIELD_TOKEN));
  }
  const std::string_view mnemonic = fields.m_spanMnemonic.Unclipped(text);
  const DataLine data = DataLineOf(mnemonic);
  // A tokenizer error stands on a data line too, and nothing is carried out.
  if (data == DataLine::DATA_EQU && fields.m_eStatus == LineStatus::LINE_OK) {
    AssembleEqu(fields, text, address, index, lines, labels, syntax);
    return index;
  }
  // Defined before the line is encoded, so that it can use its own label. A
  // name known only from earlier uses is being defined for the first time; a
  // name defined before would silently move, so say so. The label is the
  // line's first token, so a message about a later token takes precedence.
  if (fields.m_bHasLabel) {
    const std::string_view label = fields.m_spanLabel.Unclipped(text);
    const bool redefined = labels.DefineLabel(
        label, address, static_cast<int32_t>(index), fields.m_spanLabel.m_nStart,
        data == DataLine::DATA_BYTE || data == DataLine::DATA_INCBIN ? DefinitionKind::DEF_BYTE
                                                                     : DefinitionKind::DEF_CODE);
    if (redefined && fields.m_eStatus == LineStatus::LINE_OK) {
      lines.SetMessage(index, DefinedTwiceMessage(label), LineStatus::LINE_OK,
                       SpanOfField(fields, MessageField::FIELD_LABEL));
    }
  }
  if (mnemonic.empty()) {
    return index;
  }
  const std::string_view argument = fields.m_spanArgument.Unclipped(text);
  // The first pass reads the file an include line names, and gives the
  // line its code or its message.
  if (data == DataLine::DATA_INCLUDE || data == DataLine::DATA_INCBIN) {
    return index;
  }
  if (data != DataLine::DATA_NONE) {
    if (fields.m_eStatus == LineStatus::LINE_OK) {
      AssembleBytes(fields, text, address, index, lines, labels, syntax);
    }
    return index;
  }
  // Room for an expression the lookup reads in one pass; an editor asks
  // for the record of the reading, which the general way keeps.
  CQuickExpression expression;
  const CFirstPassLookup lookup(labels, address, syntax == nullptr ? &expression : nullptr);
  const CEncoding encoding = Assemble(mnemonic, argument, lookup, EncodingPass::PASS_FIRST);
  // A line that already has an error gets no code, but an unknown mnemonic
  // is still named.
  if (fields.m_eStatus == LineStatus::LINE_ERROR) {
    if (!encoding.m_bKnownMnemonic) {
      lines.SetMessage(index, encoding.m_message, encoding.m_eStatus,
                       SpanOfField(fields, MessageField::FIELD_MNEMONIC));
    }
    return index;
  }
  if (encoding.m_bExpression) [[unlikely]] {
    AssembleExpressionLine(fields, text, address, index, encoding.m_nExpressionRow, lines, labels,
                           syntax, kept);
    return index;
  }
  ApplyCode(lines, index, encoding,
            [&] { return SpanOfField(fields, FieldOf(encoding, argument)); });
  if (encoding.m_bReadExpression) [[unlikely]] {
    RecordReadExpressionUses(expression, encoding, text, argument, address, index, labels);
    return index;
  }
  if (encoding.m_use) {
    const CLabelUse& use = *encoding.m_use;
    const auto line = static_cast<int32_t>(index);
    const uint32_t column = ColumnOf(use.m_strName, text);
    const uint32_t fixup = PackFixup(use.m_nRow, use.m_bLongForm);
    if (const size_t known = lookup.IndexOf(use.m_strName); known != CLabelTable::NO_LABEL) {
      labels.RecordUseAt(known, address, use.m_eKind, line, fixup, column);
    } else {
      labels.RecordUse(use.m_strName, address, use.m_eKind, line, fixup, column);
    }
  }
  return index;
}

void ReencodeForwardUse(const CLabelRef& ref, const CLabel& label, std::string_view text,
                        CSourceLineArray& lines) {
  const auto index = static_cast<size_t>(ref.m_nLine);
  // A message points at the name, or at an instruction's argument: the
  // name, after its '#' if it has one.
  CTextSpan span{ref.m_nColumn, static_cast<uint32_t>(label.GetName().size())};
  const bool byteItem = IsByteFixup(ref.m_nFixup);
  if (!byteItem && span.m_nStart > 0 && span.m_nStart <= text.size() &&
      text[span.m_nStart - 1] == '#') {
    --span.m_nStart;
    ++span.m_nLength;
  }
  if (lines.ElementAt(index).GetStatus() == LineStatus::LINE_OK) {
    const int32_t value = label.IsDefined() ? label.GetAddress() : 0;
    if (byteItem) {
      ReencodeByteItem(lines, index, ByteOffsetOf(ref.m_nFixup), value, span);
    } else {
      const InstructionEntry& entry = INSTRUCTION_TABLE[FixupRowOf(ref.m_nFixup)];
      const bool longForm = IsLongFormFixup(ref.m_nFixup);
      ApplyCode(lines, index, EmitCode(entry, value, longForm), [span] { return span; });
    }
  }
  // A name that no line defines would silently assemble as 0, or be refused
  // for a value nobody wrote.
  if (!label.IsDefined()) {
    lines.SetMessage(index, UndefinedLabelMessage(label.GetName()), LineStatus::LINE_ERROR, span);
  }
}

}  // namespace epromasm

namespace epromasm {

bool IsExpressionFixup(uint32_t fixup) {
  return (fixup & FIXUP_EXPRESSION) != 0;
}

bool IsKeptFixup(uint32_t fixup) {
  return (fixup & (FIXUP_BYTE_ITEM | FIXUP_EXPRESSION | FIXUP_KEPT)) ==
         (FIXUP_EXPRESSION | FIXUP_KEPT);
}

size_t KeptIndexOf(uint32_t fixup) {
  return fixup & (FIXUP_KEPT - 1);
}

namespace {

// The expression a forward use stands in, found again in its line: the
// operand after its '#', or the .BYTE item of the use's byte. `span` is
// where it stands; `written` is the argument or item as written, for the
// messages.
struct CFoundExpression {
  std::string_view m_strText;
  std::string_view m_strWritten;
  CTextSpan m_span;         // the expression in the line
  CTextSpan m_spanMessage;  // what a message about it points at
};

// A .BYTE item with a forward name, found from where the name stands: the
// item runs to the commas either side of it or to the argument's ends (a
// blank, or the end of the line). A line of many such items has each found
// in the time of its own length, not the line's.
CFoundExpression FindByteItemOf(const CLabelRef& ref, std::string_view text) {
  const size_t name = std::min<size_t>(ref.m_nColumn, text.size());
  size_t start = name;
  while (start > 0 && text[start - 1] != ',' && !IsBlank(text[start - 1])) {
    --start;
  }
  size_t end = name;
  while (end < text.size() && text[end] != ',' && !IsBlank(text[end])) {
    ++end;
  }
  CFoundExpression found;
  found.m_strText = text.substr(start, end - start);
  found.m_strWritten = found.m_strText;
  found.m_span = CTextSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
  found.m_spanMessage = found.m_span;
  return found;
}

CFoundExpression FindExpressionOf(const CLabelRef& ref, std::string_view text) {
  if (IsByteFixup(ref.m_nFixup)) {
    return FindByteItemOf(ref, text);
  }
  const CLineFields fields = TokenizeLine(text);
  const std::string_view argument = fields.m_spanArgument.Of(text);
  const uint32_t offset = ExpressionStartOf(argument);
  CFoundExpression found;
  found.m_strText = argument.substr(offset);
  found.m_strWritten = argument;
  found.m_span = CTextSpan{fields.m_spanArgument.m_nStart + offset,
                           static_cast<uint32_t>(found.m_strText.size())};
  found.m_spanMessage = fields.m_spanArgument;
  return found;
}

// The final value of an expression read again; a name that no line defines
// is 0, as a lone one is.
CExprValue EvaluateWithFinalValues(const CExpression& expression, std::string_view text,
                                   int32_t address, const CLabelTable& labels) {
  CExprValues values;
  values.reserve(expression.m_names.size());
  for (const CTextSpan name : expression.m_names) {
    const CLabel* label = labels.FindLabel(name.Of(text));
    values.push_back(label != nullptr && label->IsDefined() ? label->GetAddress() : 0);
  }
  return EvaluateExpression(expression, values, address);
}

// The editor's record of the expression at `span` of that line, if kept.
CExpressionItem* FindExpressionItem(CLineSyntaxTable* syntax, size_t index, CTextSpan span) {
  if (syntax == nullptr) {
    return nullptr;
  }
  // The records are in the order of the lines, and a line's in the order of
  // its items: a line of many items finds each in a search, not a walk.
  std::vector<CExpressionItem>& items = syntax->m_expressions;
  const auto item = std::lower_bound(
      items.begin(), items.end(), span.m_nStart, [index](const CExpressionItem& e, uint32_t start) {
        return e.m_nLine != index ? e.m_nLine < index : e.m_span.m_nStart < start;
      });
  return item != items.end() && item->m_nLine == index && item->m_span.m_nStart == span.m_nStart
             ? &*item
             : nullptr;
}

}  // namespace

namespace {

// A forward expression's final value carried into its line: the editor's
// record, then the code (or the refusal) of a line without an error.
void ApplyExpressionValue(const CLabelRef& ref, const CLabel& label, const CFoundExpression& found,
                          const CExprValue& value, CSourceLineArray& lines,
                          CLineSyntaxTable* syntax) {
  const auto index = static_cast<size_t>(ref.m_nLine);
  if (CExpressionItem* item = FindExpressionItem(syntax, index, found.m_span)) {
    item->m_bValued = value.m_eStatus == ExprStatus::EXPR_OK;
    item->m_nValue = value.m_nValue;
  }
  if (lines.ElementAt(index).GetStatus() == LineStatus::LINE_OK) {
    if (value.m_eStatus != ExprStatus::EXPR_OK) {
      // The room the first pass kept stays, erased.
      lines.SetCode(index, {});
      lines.SetMessage(index, ExpressionErrorMessage(value.m_eStatus, found.m_strWritten),
                       LineStatus::LINE_ERROR, found.m_spanMessage);
    } else if (IsByteFixup(ref.m_nFixup)) {
      ReencodeByteItem(lines, index, ByteOffsetOf(ref.m_nFixup), value.m_nValue,
                       found.m_spanMessage);
    } else {
      const InstructionEntry& entry = INSTRUCTION_TABLE[FixupRowOf(ref.m_nFixup)];
      const bool longForm = IsLongFormFixup(ref.m_nFixup);
      const CTextSpan span = found.m_spanMessage;
      ApplyCode(lines, index, EmitCode(entry, value.m_nValue, longForm), [span] { return span; });
    }
  }
  if (!label.IsDefined()) {
    lines.SetMessage(index, UndefinedLabelMessage(label.GetName()), LineStatus::LINE_ERROR,
                     CTextSpan{ref.m_nColumn, static_cast<uint32_t>(label.GetName().size())});
  }
}

}  // namespace

void ReencodeForwardExpression(const CLabelRef& ref, const CLabel& label, std::string_view text,
                               const CLabelTable& labels, CSourceLineArray& lines,
                               CLineSyntaxTable* syntax) {
  const CFoundExpression found = FindExpressionOf(ref, text);
  // Every name of most has its value by now: one pass, and the general
  // reading for the rest and for their messages.
  CQuickExpression quick;
  CExprValue value;
  if (ReadExpressionQuickly(found.m_strText, ref.m_nAddress, labels, quick)) {
    value.m_nValue = quick.m_nValue;
  } else {
    CExpression expression;
    ParseExpressionInto(found.m_strText, expression);
    value = EvaluateWithFinalValues(expression, found.m_strText, ref.m_nAddress, labels);
  }
  ApplyExpressionValue(ref, label, found, value, lines, syntax);
}

void ReencodeKeptExpression(const CLabelRef& ref, const CLabel& label, const CKeptExpression& kept,
                            std::string_view text, const CLabelTable& labels,
                            CSourceLineArray& lines, CLineSyntaxTable* syntax,
                            std::optional<CExprValue>& value) {
  if (!value) {
    CExprValues values;
    values.reserve(kept.m_labels.size());
    for (const uint32_t entry : kept.m_labels) {
      const CLabel& name = labels.ElementAt(entry);
      values.push_back(name.IsDefined() ? name.GetAddress() : 0);
    }
    value = EvaluateNodes(std::span<const CExprNode>(kept.m_nodes.data(), kept.m_nodes.size()),
                          values, ref.m_nAddress);
  }
  CFoundExpression found;
  found.m_strWritten = kept.m_spanArgument.Of(text);
  found.m_span = CTextSpan{kept.m_spanArgument.m_nStart + kept.m_nOffset,
                           kept.m_spanArgument.m_nLength - kept.m_nOffset};
  found.m_spanMessage = kept.m_spanArgument;
  // The code is encoded with the row and form the first pass chose, as a
  // fixup that is not kept carries them.
  CLabelRef coded = ref;
  coded.m_nFixup = PackFixup(kept);
  ApplyExpressionValue(coded, label, found, *value, lines, syntax);
}

void ReencodeForwardRef(const CLabelRef& ref, const CLabel& label, std::string_view text,
                        const CLabelTable& labels, const CKeptExpressions& kept,
                        CKeptValues& keptValues, CSourceLineArray& lines,
                        CLineSyntaxTable* syntax) {
  if (IsExpressionFixup(ref.m_nFixup)) [[unlikely]] {
    if (IsKeptFixup(ref.m_nFixup)) {
      const size_t index = KeptIndexOf(ref.m_nFixup);
      ReencodeKeptExpression(ref, label, kept[index], text, labels, lines, syntax,
                             keptValues[index]);
      return;
    }
    ReencodeForwardExpression(ref, label, text, labels, lines, syntax);
    return;
  }
  ReencodeForwardUse(ref, label, text, lines);
}

}  // namespace epromasm
