// The benchmark's client of the language server: `SERVER --lsp` started on pipes, as an
// editor starts it, framed messages written to it and read back one at a time.
#pragma once

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace bench {

// The measurement cannot be made: exit status 2.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(2);
}

inline std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file && !file.eof()) {
    Fail("cannot read " + path);
  }
  return text;
}

class CServer {
 public:
  explicit CServer(const std::string& program) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
      Fail("no pipes");
    }
    m_nPid = fork();
    if (m_nPid == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      close(toChild[1]);
      close(fromChild[0]);
      execl(program.c_str(), program.c_str(), "--lsp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_nIn = toChild[1];
    m_nOut = fromChild[0];
    signal(SIGPIPE, SIG_IGN);
  }
  CServer(const CServer&) = delete;
  CServer& operator=(const CServer&) = delete;

  void Send(const std::string& body) { SendBytes(Framed(body)); }
  // Several messages in one write, as a client that does not wait for each answer.
  void SendBytes(const std::string& framed) {
    for (size_t written = 0; written < framed.size();) {
      const ssize_t n = write(m_nIn, framed.data() + written, framed.size() - written);
      if (n <= 0) {
        Fail("the server stopped reading");
      }
      written += static_cast<size_t>(n);
    }
  }
  static std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  std::string Receive() {
    for (;;) {
      const size_t end = m_strPending.find("\r\n\r\n", m_nRead);
      if (end != std::string::npos) {
        const size_t colon = m_strPending.find(':', m_nRead);
        const size_t length = std::strtoul(m_strPending.c_str() + colon + 1, nullptr, 10);
        if (m_strPending.size() >= end + 4 + length) {
          std::string body = m_strPending.substr(end + 4, length);
          m_nRead = end + 4 + length;
          // What was handed out is dropped now and then, not moved on every message.
          if (m_nRead > m_strPending.size() / 2) {
            m_strPending.erase(0, m_nRead);
            m_nRead = 0;
          }
          return body;
        }
      }
      pollfd waiting{m_nOut, POLLIN, 0};
      if (poll(&waiting, 1, 300000) <= 0) {
        Fail("no answer within five minutes");
      }
      char buffer[1 << 16];
      const ssize_t n = read(m_nOut, buffer, sizeof buffer);
      if (n <= 0) {
        Fail("the server's output ended");
      }
      m_strPending.append(buffer, static_cast<size_t>(n));
    }
  }

  // The publishDiagnostics of that version; the number of its diagnostics.
  size_t ReceiveDiagnostics(long version) {
    const std::string wanted = "\"version\":" + std::to_string(version) + "}";
    for (;;) {
      const std::string body = Receive();
      if (body.find("\"textDocument/publishDiagnostics\"") != std::string::npos &&
          body.find(wanted) != std::string::npos) {
        size_t count = 0;
        for (size_t at = body.find("\"severity\""); at != std::string::npos;
             at = body.find("\"severity\"", at + 1)) {
          ++count;
        }
        return count;
      }
    }
  }

  // VmRSS or VmHWM in KiB.
  long Memory(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(m_nPid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(field + ":", 0) == 0) {
        return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
      }
    }
    return -1;
  }

  // Shuts the server down as a client does; its exit status.
  int Stop() {
    Send(R"({"jsonrpc":"2.0","id":"shutdown","method":"shutdown"})");
    while (Receive().find("\"shutdown\"") == std::string::npos) {
    }
    Send(R"({"jsonrpc":"2.0","method":"exit"})");
    close(m_nIn);
    int status = 0;
    waitpid(m_nPid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_nPid = -1;
  int m_nIn = -1;
  int m_nOut = -1;
  std::string m_strPending;
  size_t m_nRead = 0;  // of m_strPending, the bytes already handed out
};

}  // namespace bench
