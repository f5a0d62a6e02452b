/*
 * Walks the document's label sites, skips the uses, and writes a symbol for each definition with
 * the address its label has in the analysis.
 */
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
    // The range covers the whole line, so the label's own selectionRange lies inside it, as the
    // protocol requires.
    const CRange whole{{site.m_nLine, 0}, document.GetLineEnd(site.m_nLine)};
    const CLabel& label = analysis.m_labels.ElementAt(site.m_nLabel);
    symbols.push_back({{"name", label.GetName()},
                       {"detail", FormatLabelAddress(label.GetAddress())},
                       {"kind", LSP_SYMBOL_FUNCTION},
                       {"range", WriteRange(whole)},
                       {"selectionRange",
                        WriteRange(document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd))}});
  }
  return symbols;
}

}  // namespace epromasm
