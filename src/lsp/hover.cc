/*
 * Builds the hover for a position: a label under the cursor shows its address and uses, otherwise
 * the instruction or data line shows its listing row and code form. FindHover turns the position
 * into a byte column, looks for a label site there, and falls back on the stored line. The content
 * comes from the document's current analysis, and JSON null means there is nothing to show.
 */
#include "lsp/hover.h"

#include "encoder/assemble.h"
#include "encoder/data_lines.h"
#include "lsp/listing_text.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

constexpr std::string_view OPERAND_IN_OPCODE = "one-byte form, the operand added to the opcode";

// A one-byte code of a two-byte row is either the value added to the
// opcode or the opcode alone, the first byte of the two-byte form.
std::string OneByteOfTwo(const InstructionEntry& row, uint8_t byte, std::string_view twoByteForm) {
  if (byte == row.m_byOpcode) {
    return "first byte of the " + std::string(twoByteForm);
  }
  return std::string(OPERAND_IN_OPCODE);
}

std::string DescribeDataLine(DataLine data, size_t bytes) {
  // Tested before the byte count, so that an .EQU line is not described as a data line without
  // code.
  if (data == DataLine::DATA_EQU) {
    return std::string(EQU_MNEMONIC) + ", a value for its label, no code";
  }
  if (bytes == 0) {
    return std::string(BYTE_MNEMONIC) + ", no code";
  }
  return std::string(BYTE_MNEMONIC) + ", " + std::to_string(bytes) +
         (bytes == 1 ? " byte of data" : " bytes of data");
}

CJson HoverJson(std::string text, const CRange& range) {
  return {{"contents", {{"kind", "plaintext"}, {"value", std::move(text)}}},
          {"range", WriteRange(range)}};
}

std::string UsesText(size_t count) {
  return "used " + std::to_string(count) + (count == 1 ? " time" : " times");
}

// The first line holds the address and the number of uses, and each use follows on a line of its
// own. A label without a definition says "not defined" in place of the address.
CJson LabelHover(const CDocument& document, const CLabelSite& site) {
  const CLabelTable& labels = document.GetAnalysis().m_labels;
  const CLabel& label = labels.ElementAt(site.m_nLabel);
  const CLabelRefs refs = labels.GetRefs(label);
  std::string text(label.GetName());
  text += ": ";
  text += label.IsDefined() ? FormatLabelAddress(label.GetAddress()) : "not defined";
  text += ", " + UsesText(refs.size());
  for (const CLabelRef& ref : refs) {
    text += '\n';
    text += FormatLabelUse(ref);
  }
  return HoverJson(std::move(text), document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd));
}

CJson InstructionHover(const CDocument& document, uint32_t line, size_t storedLine, size_t column) {
  const CAnalysis& analysis = document.GetAnalysis();
  const std::string_view text = analysis.GetLineText(storedLine);
  const CLineFields fields = TokenizeLine(text);
  const std::string_view mnemonic = fields.m_spanMnemonic.Of(text);
  const size_t start = fields.m_spanMnemonic.m_nStart;
  // The hover reaches from the mnemonic to the end of the argument: for "\tjmp 5", start is 1 and
  // end is 6. The test below lets column 6 through as well, so a cursor just behind the last
  // character still counts.
  const size_t end = fields.m_spanArgument.m_nLength > 0
                         ? fields.m_spanArgument.m_nStart + fields.m_spanArgument.m_nLength
                         : start + mnemonic.size();
  if (mnemonic.empty() || column < start || column > end) {
    return nullptr;
  }
  // The listing row is shown even when the mnemonic is neither a data line nor found in a row.
  // Nothing is added then, so "\tfoo" at address 0 gives just "0000:".
  std::string hover = FormatListingRow(analysis, storedLine);
  const std::span<const uint8_t> code = analysis.m_lines.GetCode(storedLine);
  if (const DataLine data = DataLineOf(mnemonic); data != DataLine::DATA_NONE) {
    hover += '\n';
    hover += DescribeDataLine(data, code.size());
  } else if (const InstructionEntry* row = FindRowFor(mnemonic, fields.m_spanArgument.Of(text))) {
    hover += '\n';
    hover += row->m_strMnemonic;
    hover += ", ";
    hover += AddressingTypeName(row->m_eType);
    hover += ", ";
    hover += DescribeForm(*row, code);
  }
  return HoverJson(std::move(hover), document.MakeRange(line, start, end));
}

}  // namespace

std::string DescribeForm(const InstructionEntry& row, std::span<const uint8_t> code) {
  // Has to come first, because the two-byte forms read code[0] when there are fewer than two
  // bytes.
  if (code.empty()) {
    return "no code";
  }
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
  const size_t column = document.FindByteColumnOf(position);
  // Labels are tried before instructions, so the operand of "jmp start" shows the label start and
  // not the jmp.
  if (const CLabelSite* site = document.GetLabelSites().FindSiteAt(position.m_nLine, column)) {
    return LabelHover(document, *site);
  }
  const std::optional<size_t> storedLine = FindStoredLine(document.GetAnalysis(), position.m_nLine);
  if (!storedLine) {
    return nullptr;
  }
  return InstructionHover(document, position.m_nLine, *storedLine, column);
}

}  // namespace epromasm
