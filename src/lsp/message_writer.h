// The base protocol's framing on the way out.
#pragma once

#include <ostream>
#include <string_view>

namespace epromasm {

// Writes the header and the body, and flushes: the client waits for it.
void WriteMessage(std::ostream& out, std::string_view body);

}  // namespace epromasm
