// textDocument/documentLink: the file each .INCLUDE and .INCBIN line read.
#pragma once

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// A link from each quoted name of the document's own include lines to the
// file found; a line that found none has none.
CJson ListDocumentLinks(const CDocument& document);

}  // namespace epromasm
