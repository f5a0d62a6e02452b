/*
 * Runs the server's message loop: one framed body is read, handled and answered before the next is
 * read, so replies go out in the order the messages came in.
 */
#include "lsp/language_server.h"

#include <exception>

#include "lsp/dispatch.h"
#include "lsp/message_reader.h"
#include "lsp/message_writer.h"

namespace epromasm {

namespace {

void Log(std::ostream& err, std::string_view line) {
  err << "epromasm --lsp: " << line << '\n';
}

}  // namespace

int RunLanguageServer(std::istream& in, std::ostream& out, std::ostream& err,
                      const std::vector<std::string>& includeDirs) {
  CMessageReader reader(in);
  CLanguageServer server(includeDirs);
  for (;;) {
    const CReadResult read = reader.Next();
    if (read.m_eOutcome == ReadOutcome::READ_END) {
      return server.EndOfInputStatus();
    }
    if (read.m_eOutcome == ReadOutcome::READ_FAILED) {
      Log(err, read.m_strError);
      return LSP_EXIT_FAILED;
    }
    CServerOutput output;
    // A message whose handling throws costs only itself: output is assigned when Handle returns,
    // so nothing of the failed one is written.
    try {
      output = server.Handle(read.m_strBody);
    } catch (const std::exception& error) {
      Log(err, std::string("a message was dropped: ") + error.what());
      continue;
    }
    for (const std::string& message : output.m_strMessages) {
      WriteMessage(out, message);
    }
    for (const std::string& line : output.m_strLog) {
      Log(err, line);
    }
    // Tested last, so that replies and log lines that come with the exit status are still written.
    if (output.m_nExitStatus) {
      return *output.m_nExitStatus;
    }
  }
}

}  // namespace epromasm
