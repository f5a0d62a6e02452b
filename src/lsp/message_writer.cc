/*
 * Announces the body's size in bytes, not characters, so "é" counts as two.
 */
#include "lsp/message_writer.h"

namespace epromasm {

void WriteMessage(std::ostream& out, std::string_view body) {
  out << "Content-Length: " << body.size() << "\r\n\r\n";
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  out.flush();
}

}  // namespace epromasm
