// The analysis's diagnostics as the protocol publishes them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

inline constexpr int32_t LSP_SEVERITY_ERROR = 1;
inline constexpr int32_t LSP_SEVERITY_WARNING = 2;

// Whether the client has a document open, by its URI: an included file that
// is open shows its own diagnostics.
using OpenTest = std::function<bool(const std::string& uri)>;

// The range of a diagnostic: its field, or from its start to the line's
// end when the field is empty.
CRange FindDiagnosticRange(const CDocument& document, const CDiagnostic& diagnostic);
CJson ConvertDiagnostic(const CDocument& document, const CDiagnostic& diagnostic);

// The diagnostics of the document's own lines, in line order, each once
// however often its file was included; and on each .INCLUDE line of a
// file that is not open, the first of that file's:
// "In lib/io.asm:2: Unknown Mnemonic: bad (and 3 more)".
std::vector<CDiagnostic> FindDocumentDiagnostics(const CDocument& document,
                                                 const OpenTest& isOpen = {});

// The textDocument/publishDiagnostics notification; without a document, the
// empty list that clears what was shown.
CJson MakePublishDiagnostics(const std::string& uri, const CDocument* document,
                             const OpenTest& isOpen = {});

}  // namespace epromasm
