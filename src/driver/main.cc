// epromasm: assembles one source file into a listing and four EPROM images.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "driver/output_set.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  // A closed pipe is a failed write like any other, reported and given its
  // status, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // A file past the size limit (ulimit -f) likewise: a full disk, not a
  // death that leaves the temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // The process ends with the run: a signal that comes once the earlier
  // files begin to go is discarded at the exit, so that a run that changed
  // the set says so by its status.
  epromasm::KeepSignalsBlockedOnceReplacing();
  try {
    std::vector<std::string> args(argv, argv + argc);
    return epromasm::RunAssembler(args, std::cin, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::fputs("epromasm: out of memory\n", stderr);
    return epromasm::RUN_EARLY_END;
  }
}
