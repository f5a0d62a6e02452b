// The whole assembler run, callable in-process.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "source/source_reader.h"

namespace epromasm {

// Exit statuses, as grep and diff have them.
inline constexpr int RUN_CLEAN = 0;      // completed, no error in the listing
inline constexpr int RUN_ERRORS = 1;     // completed, the listing shows errors
inline constexpr int RUN_EARLY_END = 2;  // ended early: bad command line, a file, an empty source

// args[0] is the program name, the rest options and the source file.
int RunAssembler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with the input that --lsp serves; the form above gives it none.
int RunAssembler(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);

// The run from the moment the source is open: `reader` reads the source
// that options.m_strSource names.
int AssembleSource(const COptions& options, CSourceReader& reader, std::ostream& out,
                   std::ostream& err);

}  // namespace epromasm
