// The forward-reference pass: lines that used a label before its definition
// are encoded again with its final address.
#pragma once

#include "driver/assembly.h"

namespace epromasm {

void RunForwardPass(CAssembly& run);

}  // namespace epromasm
