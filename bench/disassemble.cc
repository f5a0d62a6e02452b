// disassemble: reads four EPROM images back into a source, as the
// assembler's disassemble option does, for the benchmark to time as a
// whole process.
//
// Usage: disassemble BASE   (the source goes to standard output)
#include <cstdio>
#include <iostream>

#include "disassembler/disassembler.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s BASE\n", argv[0]);
    return 2;
  }
  return epromasm::RunDisassembler(argv[1], std::cout, std::cerr);
}
