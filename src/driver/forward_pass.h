// The forward-reference pass: lines that used a label before its definition
// are encoded again with its final address.
#pragma once

#include "driver/assembly.h"

void RunForwardPass(CAssembly& run);
