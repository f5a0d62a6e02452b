/*
 * Builds the outline of a document from its label sites, which give the place in the text, and the
 * analysis's label table, which gives the name and what was set. Both are joined by the indexes
 * each site carries. Uses of a label and sites of other visits are left out.
 */
#include "lsp/document_symbols.h"

#include "lsp/listing_text.h"

namespace epromasm {

namespace {

// What a definition names: code, data or a value.
int32_t SymbolKindOf(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::DEF_CODE:
      return LSP_SYMBOL_FUNCTION;
    case DefinitionKind::DEF_BYTE:
      return LSP_SYMBOL_ARRAY;
    case DefinitionKind::DEF_EQU:
      return LSP_SYMBOL_CONSTANT;
  }
  return LSP_SYMBOL_FUNCTION;
}

}  // namespace

std::string DescribeDefinition(const CLabelDefinition& definition) {
  // m_nAddress holds the value itself for an .EQU and an address for the other kinds, so the kind
  // decides how it is printed.
  if (definition.m_eKind == DefinitionKind::DEF_EQU) {
    return ".EQU " + FormatHexAndDecimal(definition.m_nAddress);
  }
  return FormatLabelAddress(definition.m_nAddress);
}

CJson ListDocumentSymbols(const CDocument& document) {
  const CAnalysis& analysis = document.GetAnalysis();
  CJson symbols = CJson::array();
  // Each definition is a symbol of its own, with the value it set.
  for (const CLabelSite& site : document.GetLabelSites().GetSites()) {
    // This test comes first because the definition index is looked up next, and a mere use may
    // have none.
    if (!site.m_bDefinition || !document.IsOwnVisit(site.m_nVisit)) {
      continue;
    }
    const CLabelDefinition& definition = analysis.m_labels.DefinitionAt(site.m_nDefinition);
    // The range runs from column 0 to the line's end so that it encloses the selection range, as
    // the protocol requires: "  loop: nop ; again" gives 0 to 19 around the name's 2 to 6.
    const CRange whole{document.MakeRange(site.m_nLine, 0, 0).m_start,
                       document.GetLineEnd(site.m_nLine)};
    const CLabel& label = analysis.m_labels.ElementAt(site.m_nLabel);
    symbols.push_back({{"name", label.GetName()},
                       {"detail", DescribeDefinition(definition)},
                       {"kind", SymbolKindOf(definition.m_eKind)},
                       {"range", WriteRange(whole)},
                       {"selectionRange",
                        WriteRange(document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd))}});
  }
  return symbols;
}

}  // namespace epromasm
