#include "lsp/inlay_hints.h"

#include <algorithm>

#include "encoder/data_lines.h"
#include "lsp/listing_text.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

// Whether a line without code would have had some: an instruction or a
// .BYTE line that has an error. A label, a comment, a blank line or an .EQU
// line has none.
bool HoldsCode(std::string_view text) {
  const std::string_view mnemonic = TokenizeLine(text).m_spanMnemonic.Of(text);
  return !mnemonic.empty() && DataLineOf(mnemonic) != DataLine::DATA_EQU;
}

}  // namespace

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
    if (lines.GetCode(index).empty() && !HoldsCode(analysis.GetLineText(index))) {
      continue;
    }
    const auto documentLine = static_cast<uint32_t>(line->GetSourceLine() - 1);
    hints.push_back({{"position", WritePosition(document.GetLineEnd(documentLine))},
                     {"label", FormatListingRow(analysis, index)},
                     {"paddingLeft", true}});
  }
  return hints;
}

}  // namespace epromasm
