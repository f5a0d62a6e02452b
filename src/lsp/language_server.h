// epromasm --lsp: the Language Server Protocol over a pair of streams.
#pragma once

#include <istream>
#include <ostream>

namespace epromasm {

// Serves until exit or the end of `in`: LSP_EXIT_CLEAN after shutdown,
// LSP_EXIT_FAILED otherwise or when the framing breaks (the reason on `err`).
int RunLanguageServer(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace epromasm
