/*
 * Answers a hover by turning the position into a line and byte column, then trying a label, a
 * directive and a stored line's instruction in that order. Each kind builds its own plain text
 * from the finished analysis and returns it with the range it covers, or null when the column lies
 * outside. Nothing here assembles or changes state. Columns are bytes throughout, and MakeRange
 * turns them into protocol units at the end.
 */
#include "lsp/hover.h"

#include <algorithm>

#include "common/image_layout.h"
#include "lsp/listing_text.h"

namespace epromasm {

namespace {

constexpr std::string_view OPERAND_IN_OPCODE = "one-byte form, the operand added to the opcode";

// A one-byte code of a two-byte row is either the value added to the
// opcode or the opcode alone, the first byte of the two-byte form.
std::string OneByteOfTwo(const InstructionEntry& row, uint8_t byte, std::string_view twoByteForm) {
  // Adding an operand of 0 leaves the opcode unchanged, so equality marks that case. For add,
  // whose opcode is $20, "add #0" gives the lone byte $20, while "sub #1" gives $31, which differs
  // from its opcode $30.
  if (byte == row.m_byOpcode) {
    return "first byte of the " + std::string(twoByteForm);
  }
  return std::string(OPERAND_IN_OPCODE);
}

std::string DescribeDataLine(MnemonicKind kind, size_t bytes) {
  // Tested before the byte count, because an .EQU has no bytes either and would be described as an
  // empty .BYTE.
  if (kind == MnemonicKind::MNEMONIC_EQU) {
    return ".EQU, a value for its label, no code";
  }
  if (bytes == 0) {
    return ".BYTE, no code";
  }
  return ".BYTE, " + std::to_string(bytes) + (bytes == 1 ? " byte of data" : " bytes of data");
}

CJson HoverJson(std::string text, const CRange& range) {
  return {{"contents", {{"kind", "plaintext"}, {"value", std::move(text)}}},
          {"range", WriteRange(range)}};
}

std::string UsesText(size_t count) {
  return "used " + std::to_string(count) + (count == 1 ? " time" : " times");
}

// The address belongs to this site but the uses belong to the label, so two definitions of one
// name show different addresses above the same list.
CJson LabelHover(const CDocument& document, const CLabelSite& site) {
  const CLabelTable& labels = document.GetAnalysis().m_labels;
  const CLabel& label = labels.ElementAt(site.m_nLabel);
  const CLabelRefs refs = labels.GetRefs(label);
  // The value this site stands for: a definition's own, a use's from the
  // definition its bytes carry.
  const bool defined = site.m_nDefinition != CLabelSite::NO_DEFINITION;
  std::string text(label.GetName());
  text += ": ";
  text += defined ? FormatLabelAddress(labels.DefinitionAt(site.m_nDefinition).m_nAddress)
                  : "not defined";
  text += ", " + UsesText(refs.size());
  for (const CLabelRef& ref : refs) {
    text += '\n';
    text += FormatLabelUse(ref);
  }
  return HoverJson(std::move(text), document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd));
}

// The line's diagnostics beside its row: " error: Unknown Mnemonic: foo".
std::string DiagnosticsOf(const CDocument& document, int32_t sourceLine) {
  const std::vector<CDiagnostic>& diagnostics = document.GetAnalysis().m_diagnostics;
  std::string text;
  const auto add = [&text](const CDiagnostic& diagnostic) {
    text += diagnostic.m_eSeverity == Severity::SEVERITY_ERROR ? " error: " : " warning: ";
    text += diagnostic.m_strText;
  };
  // With a single file the diagnostics are in source line order, which the binary search depends
  // on. With several files equal line numbers can come from different files, so the full list is
  // scanned and the visit is checked too.
  if (document.GetProgram()->IsSingleFile()) {
    auto found = std::lower_bound(diagnostics.begin(), diagnostics.end(), sourceLine,
                                  [](const CDiagnostic& diagnostic, int32_t line) {
                                    return diagnostic.m_nSourceLine < line;
                                  });
    for (; found != diagnostics.end() && found->m_nSourceLine == sourceLine; ++found) {
      add(*found);
    }
    return text;
  }
  for (const CDiagnostic& diagnostic : diagnostics) {
    if (document.IsOwnVisit(diagnostic.m_nVisit) && diagnostic.m_nSourceLine == sourceLine) {
      add(diagnostic);
    }
  }
  return text;
}

// Where an .INCLUDE or .INCBIN line found its file: "lib/io.asm", or
// "font.bin, 256 bytes"; empty when it found none.
std::string IncludedFileOf(const CAnalysis& analysis, size_t storedLine) {
  for (const CIncludeLine& include : analysis.m_includes) {
    if (include.m_nLine == static_cast<int32_t>(storedLine) && include.m_nFile >= 0) {
      std::string text = include.m_strPath;
      if (include.m_bBinary) {
        // For an .INCBIN the length of the file's range is its size in bytes.
        const uint32_t size =
            analysis.m_files[static_cast<size_t>(include.m_nFile)].m_range.m_nLength;
        text += ", " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
      }
      return text;
    }
  }
  return {};
}

// The expression of the stored line that holds the column: an operand, a
// .BYTE item or a .EQU value; nothing when the column is on none.
const CExpressionItem* FindExpressionAt(const CAnalysis& analysis, size_t storedLine,
                                        size_t column) {
  const std::vector<CExpressionItem>& items = analysis.m_syntax.m_expressions;
  // The search needs the expressions ordered by stored line; it lands on the line's first one, and
  // the loop then walks that line's items.
  auto found = std::lower_bound(
      items.begin(), items.end(), storedLine,
      [](const CExpressionItem& item, size_t line) { return item.m_nLine < line; });
  // An operand's '#' is the operand's too.
  const CTextSpan argument = analysis.m_syntax.m_lines[storedLine].m_spanArgument;
  for (; found != items.end() && found->m_nLine == storedLine; ++found) {
    const CTextSpan span = found->m_span;
    // An expression that begins one column after the argument is widened to the argument's start.
    // In "TBL:\tadd #TBL+2" the argument starts at 9 and the expression at 10, so a hover at 9
    // finds it as well.
    const size_t start = span.m_nStart == argument.m_nStart + 1 ? argument.m_nStart : span.m_nStart;
    // The end is inclusive, so a cursor just after the last character still counts. Between two
    // .BYTE items the comma's column therefore goes to the item before it.
    if (start <= column && column <= size_t{span.m_nStart} + span.m_nLength) {
      return &*found;
    }
  }
  return nullptr;
}

CJson InstructionHover(const CDocument& document, uint32_t line, size_t storedLine, size_t column) {
  const CAnalysis& analysis = document.GetAnalysis();
  const CLineSyntax& syntax = analysis.m_syntax.m_lines[storedLine];
  // The hover covers the mnemonic through the end of its argument, or the mnemonic alone when
  // there is no argument. With "add #$1F" indented by eight, that is columns 8 to 16, and 16,
  // right after the operand, still matches.
  const size_t start = syntax.m_spanMnemonic.m_nStart;
  const size_t end = syntax.m_spanArgument.m_nLength > 0
                         ? size_t{syntax.m_spanArgument.m_nStart} + syntax.m_spanArgument.m_nLength
                         : start + syntax.m_spanMnemonic.m_nLength;
  if (syntax.m_eMnemonic == MnemonicKind::MNEMONIC_NONE || column < start || column > end) {
    return nullptr;
  }
  // The first line of the text is put together in a fixed order: listing row, expression value,
  // diagnostics. What follows the newline says how the bytes came about.
  std::string hover = FormatListingRow(analysis, storedLine);
  // An expression's value beside the bytes it gave, once every name of it
  // is known and it was worked out.
  if (const CExpressionItem* expression = FindExpressionAt(analysis, storedLine, column);
      expression != nullptr && expression->m_bValued) {
    hover += " = " + FormatHexAndDecimal(expression->m_nValue);
  }
  // Diagnostics are keyed by source line, not by the stored line's index, hence the conversion.
  hover += DiagnosticsOf(document, analysis.m_lines.ElementAt(storedLine).GetSourceLine());
  const std::span<const uint8_t> code = analysis.m_lines.GetCode(storedLine);
  if (syntax.m_eMnemonic == MnemonicKind::MNEMONIC_INCLUDE ||
      syntax.m_eMnemonic == MnemonicKind::MNEMONIC_INCBIN) {
    if (const std::string found = IncludedFileOf(analysis, storedLine); !found.empty()) {
      hover += '\n';
      hover += found;
    }
  } else if (syntax.m_eMnemonic == MnemonicKind::MNEMONIC_EQU ||
             syntax.m_eMnemonic == MnemonicKind::MNEMONIC_BYTE) {
    hover += '\n';
    // An unknown mnemonic has no row, and NO_ROW must not index the table. Such a line keeps only
    // its listing row and its error.
    hover += DescribeDataLine(syntax.m_eMnemonic, code.size());
  } else if (syntax.m_nRow != CLineSyntax::NO_ROW) {
    const InstructionEntry& row = INSTRUCTION_TABLE[syntax.m_nRow];
    hover += '\n';
    hover += row.m_strMnemonic;
    hover += ", ";
    hover += AddressingTypeName(row.m_eType);
    hover += ", ";
    hover += DescribeForm(row, code);
  }
  return HoverJson(std::move(hover), document.MakeRange(line, start, end));
}

// What a directive line set, or why it set nothing.
CJson DirectiveHover(const CDocument& document, const CDirectiveEvent& event, size_t column) {
  const CTextSpan name = event.m_spanName;
  // The farther of the two ends is taken, so the range still covers the name when the value's span
  // is empty.
  const size_t end = std::max(size_t{name.m_nStart} + name.m_nLength,
                              size_t{event.m_spanValue.m_nStart} + event.m_spanValue.m_nLength);
  if (column < name.m_nStart || column > end) {
    return nullptr;
  }
  std::string text;
  // A missing value means the directive changed nothing; the messages appended below then give the
  // reason.
  if (event.m_nValue && event.m_eKind == DirectiveKind::DIRECTIVE_ORG) {
    text = ".ORG: the next line's address is " + FormatHexAndDecimal(*event.m_nValue);
  } else if (event.m_nValue) {
    // The size is split evenly over the image files: 16384 bytes give 4096 in each. The cast keeps
    // the division signed.
    text = ".SIZE: an EPROM of " + std::to_string(*event.m_nValue) + " bytes, " +
           std::to_string(*event.m_nValue / static_cast<int32_t>(IMAGE_FILE_COUNT)) +
           " in each image file";
  } else {
    text = event.m_eKind == DirectiveKind::DIRECTIVE_ORG ? ".ORG: the address is not changed"
                                                         : ".SIZE: the size is not changed";
  }
  // A warning can accompany a directive that did take effect, so both messages are checked
  // whatever the value, the warning first.
  for (const CMessage* message : {&event.m_warning, &event.m_error}) {
    if (!message->IsEmpty()) {
      text += '\n';
      text += message == &event.m_error ? "error: " : "warning: ";
      text += message->m_strText;
    }
  }
  // Source lines count from 1, protocol lines from 0.
  const auto line = static_cast<uint32_t>(event.m_nSourceLine - 1);
  return HoverJson(std::move(text), document.MakeRange(line, name.m_nStart, end));
}

}  // namespace

std::string DescribeForm(const InstructionEntry& row, std::span<const uint8_t> code) {
  // Has to come first, since the two-byte forms below read code[0]. A refused instruction ends
  // here.
  if (code.empty()) {
    return "no code";
  }
  // The row alone does not settle the length: a BytePair or Address row may also have given one
  // byte, and then that byte's value picks the wording.
  const bool two = code.size() >= 2;
  switch (row.m_eForm) {
    case CodeForm::Single:
      return "one-byte form";
    case CodeForm::Nibble:
    case CodeForm::Carry:
      return std::string(OPERAND_IN_OPCODE);
    case CodeForm::Page:
      return "one-byte page form";
    case CodeForm::BytePair:
      return two ? "two-byte form" : OneByteOfTwo(row, code[0], "two-byte form");
    case CodeForm::Address:
      return two ? "two-byte address form" : OneByteOfTwo(row, code[0], "two-byte address form");
    case CodeForm::None:
      break;
  }
  return {};
}

CJson FindHover(const CDocument& document, CPosition position) {
  const CLinePlace place = document.FindPlace(position);
  // The line as sent is tested, not the place found for it, so a position past the text gets null.
  if (position.m_nLine >= document.GetProtocolLineCount()) {
    return nullptr;
  }
  // Labels go first because a name in an operand also lies within its instruction's range. In "ldj
  // LATER-1" the name shows the label, while the 1 shows the instruction and the expression's
  // value.
  if (const CLabelSite* site = document.GetLabelSites().FindSiteAt(place.m_nLine, place.m_nColumn,
                                                                   document.GetVisit())) {
    return LabelHover(document, *site);
  }
  // A directive line ends the search here even when the column misses the directive and the answer
  // is null.
  if (const CDirectiveEvent* event = document.FindDirective(place.m_nLine)) {
    return DirectiveHover(document, *event, place.m_nColumn);
  }
  const std::optional<size_t> storedLine = document.FindStoredLine(place.m_nLine);
  if (!storedLine) {
    return nullptr;
  }
  return InstructionHover(document, place.m_nLine, *storedLine, place.m_nColumn);
}

}  // namespace epromasm
