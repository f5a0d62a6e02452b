/*
 * Turns analysis records into the editor's strings: the listing's writers fill a local buffer, and
 * what they return marks where the text ends.
 */
#include "lsp/listing_text.h"

#include <algorithm>
#include <span>

#include "assembly/listing_words.h"
#include "common/hex.h"

namespace epromasm {

std::string FormatListingRow(const CAnalysis& analysis, size_t storedLine) {
  const std::span<const uint8_t> code = analysis.m_lines.GetCode(storedLine);
  // The row's buffer is given at most LISTING_ROW_BYTES bytes; the loop below adds the rest.
  const std::span<const uint8_t> first = code.first(std::min(code.size(), LISTING_ROW_BYTES));
  char fields[LISTING_ROW_FIELDS_ROOM];
  std::string text(
      fields, PutRowFields(fields, analysis.m_lines.ElementAt(storedLine).GetAddress(), first));
  // The listing pads the code field to its width; the editor's row ends at
  // its last byte, or at the colon.
  text.erase(text.find_last_not_of(' ') + 1);
  // Runs after the trim, so the blank added here follows the last byte directly.
  for (const uint8_t byte : code.subspan(first.size())) {
    text += ' ';
    AppendHex(text, byte, 2);
  }
  return text;
}

std::string FormatLabelAddress(int32_t address) {
  char field[LABEL_ADDRESS_ROOM];
  return std::string(field, PutLabelAddress(field, address));
}

std::string FormatHexAndDecimal(int32_t value) {
  // Only the hex half takes the unsigned cast; the decimal half keeps its sign.
  return "$" + FormatHex(static_cast<uint32_t>(value), 4, '0', HexCase::HEX_UPPER) + " (" +
         std::to_string(value) + ")";
}

std::string FormatLabelUse(const CLabelRef& ref) {
  char use[LABEL_USE_ROOM];
  return std::string(use, PutLabelUse(use, ref));
}

}  // namespace epromasm
