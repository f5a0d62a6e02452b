// The analysis's diagnostics as the protocol publishes them.
#pragma once

#include <string>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

inline constexpr int32_t LSP_SEVERITY_ERROR = 1;
inline constexpr int32_t LSP_SEVERITY_WARNING = 2;

// The range of a diagnostic: its field, or from its start to the line's
// end when the field is empty.
CRange FindDiagnosticRange(const CDocument& document, const CDiagnostic& diagnostic);
CJson ConvertDiagnostic(const CDocument& document, const CDiagnostic& diagnostic);

// The textDocument/publishDiagnostics notification; without a document, the
// empty list that clears what was shown.
CJson MakePublishDiagnostics(const std::string& uri, const CDocument* document);

}  // namespace epromasm
