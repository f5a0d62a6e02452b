// printf into a string as long as the text; the compiler checks each
// literal format against its arguments.
#pragma once

#include <string>

namespace epromasm {

[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);

}  // namespace epromasm
