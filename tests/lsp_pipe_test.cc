// The language server as a client meets it: `epromasm --lsp` started as a
// process, spoken to over pipes one message at a time, each answer read
// before the next message is written.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "lsp_session.h"

namespace {

using test::CJson;

// A child process with its standard input and output on pipes.
class CServerProcess {
 public:
  CServerProcess() {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
      return;
    }
    m_nPid = fork();
    if (m_nPid == 0) {
      // The pipe ends become descriptors 0 and 1, after which the four originals must go: a server
      // still holding toChild[1] would keep its own input open and never see it end.
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      close(toChild[0]);
      close(toChild[1]);
      close(fromChild[0]);
      close(fromChild[1]);
      execl(EPROMASM_BINARY, EPROMASM_BINARY, "--lsp", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and the unflushed buffers
      // copied from the test process.
      _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, read would never report the end of the server's
    // output.
    close(fromChild[1]);
    m_nIn = toChild[1];
    m_nOut = fromChild[0];
  }
  ~CServerProcess() {
    CloseInput();
    if (m_nOut >= 0) {
      close(m_nOut);
    }
    // A test stopped by a failed ASSERT has not waited, so the process is killed and collected
    // here. After Wait() the number may belong to another process and must not be signalled.
    if (m_nPid > 0 && !m_bReaped) {
      kill(m_nPid, SIGKILL);
      waitpid(m_nPid, nullptr, 0);
    }
  }
  CServerProcess(const CServerProcess&) = delete;
  CServerProcess& operator=(const CServerProcess&) = delete;

  bool Started() const { return m_nPid > 0 && m_nIn >= 0 && m_nOut >= 0; }

  void Send(const CJson& message) {
    const std::string framed = test::Framed(message.dump());
    size_t written = 0;
    // A pipe may take only part of the bytes, so the loop goes on from where the last write
    // stopped.
    while (written < framed.size()) {
      const ssize_t n = write(m_nIn, framed.data() + written, framed.size() - written);
      if (n <= 0) {
        return;
      }
      written += static_cast<size_t>(n);
    }
  }

  // The next message; null when none comes within the guard time (the
  // server hangs) or the output ends.
  CJson Receive() {
    for (;;) {
      // The whole buffer is unframed again on each round. While the header is incomplete the first
      // entry is the broken-frame marker, which here means reading more.
      const std::vector<std::string> bodies = test::Unframed(m_strPending);
      if (!bodies.empty() && bodies[0] != "<broken frame>") {
        const std::string body = bodies[0];
        // Drops one message and keeps what follows for the next call. With a 20-byte body the
        // header line has 18 bytes, so 18 + 4 + 20 = 42 go.
        m_strPending.erase(0, m_strPending.find("\r\n\r\n") + 4 + body.size());
        return CJson::parse(body, nullptr, false);
      }
      pollfd waiting{m_nOut, POLLIN, 0};
      // Zero is a timeout and -1 an error. The guard time starts afresh with each poll, so it
      // limits the silence between two reads, not the whole wait.
      if (poll(&waiting, 1, GUARD_MS) <= 0) {
        return nullptr;
      }
      char buffer[65536];
      const ssize_t n = read(m_nOut, buffer, sizeof buffer);
      if (n <= 0) {
        return nullptr;
      }
      m_strPending.append(buffer, static_cast<size_t>(n));
    }
  }

  void CloseInput() {
    if (m_nIn >= 0) {
      close(m_nIn);
      m_nIn = -1;
    }
  }

  // The exit status, or -1 when the process did not end normally.
  int Wait() {
    int status = 0;
    // This wait has no time limit, so the server must already have been told to end, by an exit
    // notification or by CloseInput().
    waitpid(m_nPid, &status, 0);
    m_bReaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Whatever the server wrote that was not read as a message.
  const std::string& Pending() const { return m_strPending; }

 private:
  static constexpr int GUARD_MS = 20000;  // only against a hang, never a goal
  pid_t m_nPid = -1;
  int m_nIn = -1;
  int m_nOut = -1;
  bool m_bReaped = false;
  std::string m_strPending;
};

CJson Request(int64_t id, const std::string& method, CJson params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

CJson Notification(const std::string& method, CJson params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

const std::string URI = "file:///pipe/prog.asm";
const char* const PROGRAM =
    "start:\tclr ; go\n"  // 0: 0000 00
    "\tldj start\n"       // 1: 0001 40 00
    "\tadd #0\n"          // 2: 0003 20, a warning
    "\tfoo\n"             // 3: 0004, an error
    "\t.ORG $10\n"        // 4
    "\tjmp start\n";      // 5: 0010 58

TEST(LanguageServerProcess, AnswersEachMessageAsItComes) {
  CServerProcess server;
  ASSERT_TRUE(server.Started());
  server.Send(
      Request(1, "initialize", {{"processId", getpid()}, {"capabilities", CJson::object()}}));
  const CJson initialized = server.Receive();
  ASSERT_TRUE(initialized.is_object()) << server.Pending();
  EXPECT_EQ(initialized["id"], 1);
  EXPECT_EQ(
      initialized["result"]["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"],
      CJson::array({"function", "keyword", "number", "comment", "macro", "operator", "string"}));
  server.Send(Notification("initialized", CJson::object()));

  const CJson document = {{"uri", URI}};
  server.Send(Notification(
      "textDocument/didOpen",
      {{"textDocument",
        {{"uri", URI}, {"languageId", "epromasm"}, {"version", 1}, {"text", PROGRAM}}}}));
  const CJson published = server.Receive();
  EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
  const CJson diagnostics = published["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0]["severity"], 2);
  EXPECT_EQ(diagnostics[0]["range"], test::Range(2, 5, 2, 7));
  EXPECT_EQ(diagnostics[1]["severity"], 1);
  EXPECT_EQ(diagnostics[1]["range"], test::Range(3, 1, 3, 4));
  EXPECT_EQ(diagnostics[1]["message"], "Unknown Mnemonic: foo");

  server.Send(Request(2, "textDocument/semanticTokens/full", {{"textDocument", document}}));
  const CJson tokens = server.Receive();
  EXPECT_EQ(tokens["id"], 2);
  // Five numbers a token: line and start relative to the token before,
  // length, type (function, keyword, number, comment, macro), no modifiers.
  EXPECT_EQ(tokens["result"]["data"],
            CJson::array({0, 0, 5, 0, 0, 0, 7, 3, 1, 0, 0, 4, 4, 3, 0,  // start: clr ; go
                          1, 1, 3, 1, 0, 0, 4, 5, 0, 0,                 // ldj start
                          1, 1, 3, 1, 0, 0, 4, 2, 2, 0,                 // add #0
                          // foo: an unknown mnemonic, no token
                          2, 1, 4, 4, 0, 0, 5, 3, 2, 0,     // .ORG $10
                          1, 1, 3, 1, 0, 0, 4, 5, 0, 0}));  // jmp start

  server.Send(Request(3, "textDocument/inlayHint",
                      {{"textDocument", document}, {"range", test::Range(0, 0, 6, 0)}}));
  const CJson hints = server.Receive();
  EXPECT_EQ(hints["id"], 3);
  std::vector<std::string> shown;
  for (const CJson& hint : hints["result"]) {
    shown.push_back(std::to_string(hint["position"]["line"].get<int>()) + ":" +
                    std::to_string(hint["position"]["character"].get<int>()) + " " +
                    hint["label"].get<std::string>());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0:15 0000: 00", "1:10 0001: 40 00", "2:7 0003: 20",
                                             "3:4 0004:", "5:10 0010: 58"}));

  // A change, then the diagnostics again: the error mended.
  server.Send(
      Notification("textDocument/didChange",
                   {{"textDocument", {{"uri", URI}, {"version", 2}}},
                    {"contentChanges", {{{"range", test::Range(3, 1, 3, 4)}, {"text", "nop"}}}}}));
  const CJson republished = server.Receive();
  EXPECT_EQ(republished["params"]["version"], 2);
  EXPECT_EQ(republished["params"]["diagnostics"].size(), 1u);

  server.Send(Request(4, "shutdown", nullptr));
  EXPECT_EQ(server.Receive(), CJson::parse(R"({"jsonrpc":"2.0","id":4,"result":null})"));
  server.Send(Notification("exit", nullptr));
  EXPECT_EQ(server.Wait(), 0);
}

TEST(LanguageServerProcess, TheEndOfInputWithoutShutdownEndsItWithOne) {
  CServerProcess server;
  ASSERT_TRUE(server.Started());
  server.Send(Request(1, "initialize", {{"capabilities", CJson::object()}}));
  EXPECT_EQ(server.Receive()["id"], 1);
  server.CloseInput();
  EXPECT_EQ(server.Wait(), 1);
}

}  // namespace
