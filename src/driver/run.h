// The whole assembler run, callable in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses, as grep and diff have them.
enum RunStatus : int {
  RUN_CLEAN = 0,      // completed, no error in the listing
  RUN_ERRORS = 1,     // completed, the listing shows errors
  RUN_EARLY_END = 2,  // ended early: bad command line, a file problem, an empty source
};

// args[0] is the program name, args[1] the source file.
int RunAssembler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
