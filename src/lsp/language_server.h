// epromasm --lsp: the Language Server Protocol over a pair of streams.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace epromasm {

// Serves until exit or the end of `in`: LSP_EXIT_CLEAN after shutdown,
// LSP_EXIT_FAILED otherwise or when the framing breaks (the reason on `err`).
// `includeDirs` are where the names of .INCLUDE and .INCBIN lines are
// looked for after the document's own folder (-I).
int RunLanguageServer(std::istream& in, std::ostream& out, std::ostream& err,
                      const std::vector<std::string>& includeDirs = {});

}  // namespace epromasm
