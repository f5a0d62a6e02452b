#include "lsp/inlay_hints.h"

#include <algorithm>

#include "lsp/listing_text.h"

namespace epromasm {

namespace {

// Whether a line without code would have had some: an instruction or a
// .BYTE line that has an error. A label, a comment, a blank line, an .EQU
// or an .INCLUDE line has none.
bool HoldsCode(const CLineSyntax& syntax) {
  return syntax.m_eMnemonic != MnemonicKind::MNEMONIC_NONE &&
         syntax.m_eMnemonic != MnemonicKind::MNEMONIC_EQU &&
         syntax.m_eMnemonic != MnemonicKind::MNEMONIC_INCLUDE;
}

}  // namespace

CJson ListInlayHints(const CDocument& document, const CRange& range) {
  const CAnalysis& analysis = document.GetAnalysis();
  const CSourceLineArray& lines = analysis.m_lines;
  const int64_t first = int64_t{document.FindPlace(range.m_start).m_nLine} + 1;
  const int64_t last = range.m_end.m_nLine >= document.GetProtocolLineCount()
                           ? INT64_MAX
                           : int64_t{document.FindPlace(range.m_end).m_nLine} + 1;
  CJson hints = CJson::array();
  for (const uint32_t index : document.FindOwnLines(first, last)) {
    if (lines.GetCode(index).empty() && !HoldsCode(analysis.m_syntax.m_lines[index])) {
      continue;
    }
    const auto documentLine = static_cast<uint32_t>(lines.ElementAt(index).GetSourceLine() - 1);
    hints.push_back({{"position", WritePosition(document.GetLineEnd(documentLine))},
                     {"label", FormatListingRow(analysis, index)},
                     {"paddingLeft", true}});
  }
  return hints;
}

}  // namespace epromasm
