#include "lsp/inlay_hints.h"

#include <algorithm>

#include "lsp/listing_text.h"
#include "source/tokenizer.h"

namespace epromasm {

CJson ListInlayHints(const CDocument& document, const CRange& range) {
  const CAnalysis& analysis = document.GetAnalysis();
  const CSourceLineArray& lines = analysis.m_lines;
  const int64_t first = int64_t{range.m_start.m_nLine} + 1;
  const int64_t last = int64_t{range.m_end.m_nLine} + 1;
  auto line = std::lower_bound(
      lines.begin(), lines.end(), first,
      [](const CSourceLine& record, int64_t number) { return record.GetSourceLine() < number; });
  CJson hints = CJson::array();
  for (; line != lines.end() && line->GetSourceLine() <= last; ++line) {
    const auto index = static_cast<size_t>(line - lines.begin());
    const bool hasCode = !lines.GetCode(index).empty();
    if (!hasCode && TokenizeLine(analysis.GetLineText(index)).m_spanMnemonic.m_nLength == 0) {
      continue;  // a label, a comment or a blank line: no instruction
    }
    const auto documentLine = static_cast<uint32_t>(line->GetSourceLine() - 1);
    hints.push_back({{"position", WritePosition(document.GetLineEnd(documentLine))},
                     {"label", FormatListingRow(analysis, index)},
                     {"paddingLeft", true}});
  }
  return hints;
}

}  // namespace epromasm
