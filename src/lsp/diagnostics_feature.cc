#include "lsp/diagnostics_feature.h"

namespace epromasm {

CRange FindDiagnosticRange(const CDocument& document, const CDiagnostic& diagnostic) {
  const auto line =
      static_cast<uint32_t>(diagnostic.m_nSourceLine > 0 ? diagnostic.m_nSourceLine - 1 : 0);
  if (diagnostic.m_nColumnEnd <= diagnostic.m_nColumnStart) {
    const CRange start =
        document.MakeRange(line, diagnostic.m_nColumnStart, diagnostic.m_nColumnStart);
    return CRange{start.m_start, document.GetLineEnd(line)};
  }
  return document.MakeRange(line, diagnostic.m_nColumnStart, diagnostic.m_nColumnEnd);
}

CJson ConvertDiagnostic(const CDocument& document, const CDiagnostic& diagnostic) {
  const bool error = diagnostic.m_eSeverity == Severity::SEVERITY_ERROR;
  return {{"range", WriteRange(FindDiagnosticRange(document, diagnostic))},
          {"severity", error ? LSP_SEVERITY_ERROR : LSP_SEVERITY_WARNING},
          {"source", "epromasm"},
          {"message", diagnostic.m_strText}};
}

CJson MakePublishDiagnostics(const std::string& uri, const CDocument* document) {
  CJson diagnostics = CJson::array();
  CJson params = {{"uri", uri}};
  if (document != nullptr) {
    for (const CDiagnostic& diagnostic : document->GetAnalysis().m_diagnostics) {
      diagnostics.push_back(ConvertDiagnostic(*document, diagnostic));
    }
    params["version"] = document->GetVersion();
  }
  params["diagnostics"] = std::move(diagnostics);
  return MakeNotification("textDocument/publishDiagnostics", std::move(params));
}

}  // namespace epromasm
