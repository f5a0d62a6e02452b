// How a session ends: the exit status of each ending, the line on standard
// error when the framing breaks, and the same through the command line.
#include "lsp/language_server.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/run.h"
#include "lsp_session.h"

namespace {

using test::CJson;
using test::Framed;

// Initialize and shutdown carry an id and are answered; exit is a notification and is not. The
// expected response counts below follow from this.
const std::string INITIALIZE =
    Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
const std::string SHUTDOWN = Framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
const std::string EXIT = Framed(R"({"jsonrpc":"2.0","method":"exit"})");
// Nothing opens the document "u", yet the request still gets a response. Placed after an ending,
// it shows by the count whether the server read on.
const std::string HOVER = Framed(
    R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"u"},"position":{"line":0,"character":0}}})");

struct CEnding {
  int m_nExit;
  size_t m_nResponses;
  std::string m_strErr;
};

// Runs a whole session in memory. Only the number of responses is kept, not what they say.
CEnding Serve(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int exit = epromasm::RunLanguageServer(in, out, err);
  return CEnding{exit, test::Unframed(out.str()).size(), err.str()};
}

// The status is 0 only if shutdown came before exit or before the end of the input. A framing
// error gives 1 even after shutdown, as the last case shows: its header promises 9 bytes and only
// 2 follow. The length 67108865 is one above 64 * 1024 * 1024 and is refused from the header
// alone, as no body follows it. "1e3" is refused as a whole, not read as 1.
TEST(RunLanguageServer, EachEndingHasItsStatus) {
  const std::string line = "epromasm --lsp: ";
  const struct {
    std::string m_strName;
    std::string m_strInput;
    int m_nExit;
    size_t m_nResponses;
    std::string m_strErr;
  } cases[] = {
      {"no input", "", 1, 0, ""},
      {"shutdown and exit", INITIALIZE + SHUTDOWN + EXIT, 0, 2, ""},
      {"nothing is read after exit", INITIALIZE + SHUTDOWN + EXIT + HOVER, 0, 2, ""},
      {"exit without shutdown", INITIALIZE + EXIT + HOVER, 1, 1, ""},
      {"exit before initialize", EXIT, 1, 0, ""},
      {"input ends after shutdown", INITIALIZE + SHUTDOWN, 0, 2, ""},
      {"input ends while running", INITIALIZE + HOVER, 1, 2, ""},
      {"no Content-Length", INITIALIZE + "Content-Type: x\r\n\r\n{}" + HOVER, 1, 1,
       line + "a message has no Content-Length header\n"},
      {"a length that is no number", INITIALIZE + "Content-Length: 1e3\r\n\r\n" + HOVER, 1, 1,
       line + "Content-Length is not a number: \"1e3\"\n"},
      {"a length above 64 MiB", INITIALIZE + "Content-Length: 67108865\r\n\r\n", 1, 1,
       line + "Content-Length 67108865 is above the limit of 67108864 bytes\n"},
      {"a body cut short, after shutdown", INITIALIZE + SHUTDOWN + "Content-Length: 9\r\n\r\n{}", 1,
       2, line + "the input ended inside a message body of 9 bytes\n"},
  };
  for (const auto& c : cases) {
    const CEnding ending = Serve(c.m_strInput);
    EXPECT_EQ(ending.m_nExit, c.m_nExit) << c.m_strName;
    EXPECT_EQ(ending.m_nResponses, c.m_nResponses) << c.m_strName;
    EXPECT_EQ(ending.m_strErr, c.m_strErr) << c.m_strName;
  }
}

// Goes through the command line to show that --lsp uses the streams it is given and passes on the
// server's status.
TEST(RunAssembler, DashDashLspServesTheGivenInput) {
  std::istringstream in(INITIALIZE + SHUTDOWN + EXIT);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(epromasm::RunAssembler({"epromasm", "--lsp"}, in, out, err), 0);
  const auto bodies = test::Unframed(out.str());
  // One body each for initialize and shutdown, in the order asked, so the first holds the server's
  // name.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(CJson::parse(bodies[0])["result"]["serverInfo"]["name"], "epromasm");
  EXPECT_EQ(err.str(), "");
  // The form without input gives the server none: it ends at once, not initialized.
  std::ostringstream none;
  EXPECT_EQ(epromasm::RunAssembler({"epromasm", "--lsp"}, none, err), 1);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
