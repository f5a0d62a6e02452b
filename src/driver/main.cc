// epromasm: assembles one source file into a listing and four EPROM images.
#include <iostream>
#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return epromasm::RunAssembler(args, std::cin, std::cout, std::cerr);
}
