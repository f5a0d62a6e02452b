#include "lsp/document_symbols.h"

#include "lsp/listing_text.h"

namespace epromasm {

CJson ListDocumentSymbols(const CDocument& document) {
  const CAnalysis& analysis = document.GetAnalysis();
  CJson symbols = CJson::array();
  for (const CLabelSite& site : document.GetLabelSites().GetSites()) {
    if (!site.m_bDefinition) {
      continue;
    }
    const CSourceLine& line = analysis.m_lines.ElementAt(site.m_nStoredLine);
    const CRange whole{{site.m_nLine, 0}, document.GetLineEnd(site.m_nLine)};
    symbols.push_back({{"name", analysis.m_labels.ElementAt(site.m_nLabel).GetName()},
                       {"detail", FormatLabelAddress(line.GetAddress())},
                       {"kind", LSP_SYMBOL_FUNCTION},
                       {"range", WriteRange(whole)},
                       {"selectionRange",
                        WriteRange(document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd))}});
  }
  return symbols;
}

}  // namespace epromasm
