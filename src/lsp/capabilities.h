// What the server tells the client it can do, in answer to initialize.
#pragma once

#include "lsp/protocol.h"

namespace epromasm {

inline constexpr int32_t LSP_SYNC_INCREMENTAL = 2;

CJson DescribeCapabilities();

}  // namespace epromasm
