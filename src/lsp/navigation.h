// Labels across the document: go to definition, find references, rename.
#pragma once

#include <string>
#include <string_view>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

// The Location of the definition that gives the label at the position its
// address (the last one); null off a label or for one never defined.
CJson FindDefinition(const CDocument& document, const std::string& uri, CPosition position);

// Every use of the label at the position, and with `withDefinitions` its
// definitions, in text order; null off a label.
CJson FindReferences(const CDocument& document, const std::string& uri, CPosition position,
                     bool withDefinitions);

// The range and name of the label at the position; null off a label.
CJson PrepareRenameAt(const CDocument& document, CPosition position);

// A WorkspaceEdit that renames the label at the position at every
// definition and use; an error for a name the assembler would not take as
// this label's.
CReply RenameLabel(const CDocument& document, const std::string& uri, CPosition position,
                   std::string_view newName);

// What the assembler takes as a label name: not empty, no white space, no
// '[' or ']', not starting with ';', '$' or '#', not ending in ':', holding a
// letter; and a line defining it and a line using it assemble as such.
bool IsValidLabelName(std::string_view name);

}  // namespace epromasm
