#include "lsp/listing_text.h"

#include <algorithm>

#include "common/hex.h"

namespace epromasm {

std::string FormatCodeBytes(std::span<const uint8_t> code) {
  std::string text;
  for (const uint8_t byte : code) {
    if (!text.empty()) {
      text += ' ';
    }
    text += FormatHex(byte, 2);
  }
  return text;
}

std::string FormatListingRow(const CAnalysis& analysis, size_t storedLine) {
  const CSourceLine& line = analysis.m_lines.ElementAt(storedLine);
  std::string text = FormatHex(static_cast<uint32_t>(line.GetAddress()), 4) + ":";
  const std::string code = FormatCodeBytes(analysis.m_lines.GetCode(storedLine));
  if (!code.empty()) {
    text += ' ';
    text += code;
  }
  return text;
}

std::string FormatLabelAddress(int32_t address) {
  return FormatHex(static_cast<uint32_t>(address), 6);
}

std::string FormatHexAndDecimal(int32_t value) {
  return "$" + FormatHex(static_cast<uint32_t>(value), 4, '0', HexCase::HEX_UPPER) + " (" +
         std::to_string(value) + ")";
}

std::string FormatLabelUse(const CLabelRef& ref) {
  std::string text = ref.m_bBackward ? "Backward " : "Forward ";
  text += RefKindName(ref.m_eKind);
  text += " Reference At: ";
  text += FormatLabelAddress(ref.m_nAddress);
  return text;
}

std::optional<size_t> FindStoredLine(const CAnalysis& analysis, uint32_t line) {
  const CSourceLineArray& lines = analysis.m_lines;
  const int64_t sourceLine = int64_t{line} + 1;
  const auto found = std::lower_bound(
      lines.begin(), lines.end(), sourceLine,
      [](const CSourceLine& record, int64_t number) { return record.GetSourceLine() < number; });
  if (found == lines.end() || found->GetSourceLine() != sourceLine) {
    return std::nullopt;
  }
  return static_cast<size_t>(found - lines.begin());
}

}  // namespace epromasm
