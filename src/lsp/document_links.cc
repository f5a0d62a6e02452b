/*
 * Turns the include lines that the analysis recorded into protocol links in one pass, in the order
 * they are stored. The result is an empty array, not null, when none qualifies.
 */
#include "lsp/document_links.h"

namespace epromasm {

CJson ListDocumentLinks(const CDocument& document) {
  const CProgramAnalysis& program = *document.GetProgram();
  const CAnalysis& analysis = program.GetAnalysis();
  CJson links = CJson::array();
  for (const CIncludeLine& include : analysis.m_includes) {
    // The analysis covers the whole program, so lines of other visits are dropped. The sign tests
    // must come before the casts below, which would turn a negative index into a huge one.
    if (!document.IsOwnVisit(include.m_nVisit) || include.m_nFile < 0 || include.m_nLine < 0) {
      continue;
    }
    const auto line = static_cast<uint32_t>(
        analysis.m_lines.ElementAt(static_cast<size_t>(include.m_nLine)).GetSourceLine() - 1);
    const CRange range = document.MakeRange(
        line, include.m_span.m_nStart, size_t{include.m_span.m_nStart} + include.m_span.m_nLength);
    links.push_back({{"range", WriteRange(range)},
                     {"target", program.GetUri(static_cast<uint32_t>(include.m_nFile))},
                     {"tooltip", include.m_strPath}});
  }
  return links;
}

}  // namespace epromasm
