// The forward-reference pass: lines that used a label before its definition
// are encoded again with its final address.
#pragma once

#include "assembly/analysis.h"

namespace epromasm {

// Labels in table order, each forward use in recording order; one note each.
void RunForwardPass(CAnalysis& analysis);

}  // namespace epromasm
