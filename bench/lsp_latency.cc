// lsp_latency: how long the language server takes from a didChange of a
// real-sized program to its publishDiagnostics, and what memory it holds.
//
// Usage: lsp_latency SERVER PROGRAM [ROUNDS]
// Starts `SERVER --lsp` on pipes, opens PROGRAM (e.g. the 16 KiB program of
// `gen_program epromasm FILE`), then, ROUNDS times each (51 by default):
// - an incremental change: a line "\tnop" inserted in the middle of the
//   program, then taken out again, every address after it moving by one;
// - a whole-text change: the full text sent again, with and without that line;
// and times each from writing the change to reading its publishDiagnostics
// (the one of the change's version). Prints the median, the 90th percentile
// and the largest latency of each kind, the server's resident memory after
// opening and at the end and its peak, and one line for the goal: a median
// of at most 20 ms for the incremental change. Exits 0 when the goal is met,
// 1 when it is not, 2 when the measurement could not be made.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double GOAL_MS = 20.0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lsp_latency: %s\n", what.c_str());
  std::exit(2);
}

std::string JsonString(const std::string& text) {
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

  void Send(const std::string& body) {
    const std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (size_t written = 0; written < framed.size();) {
      const ssize_t n = write(m_nIn, framed.data() + written, framed.size() - written);
      if (n <= 0) {
        Fail("the server stopped reading");
      }
      written += static_cast<size_t>(n);
    }
  }

  std::string Receive() {
    for (;;) {
      const size_t end = m_strPending.find("\r\n\r\n");
      if (end != std::string::npos) {
        const size_t length = std::stoul(m_strPending.substr(m_strPending.find(':') + 1));
        if (m_strPending.size() >= end + 4 + length) {
          std::string body = m_strPending.substr(end + 4, length);
          m_strPending.erase(0, end + 4 + length);
          return body;
        }
      }
      pollfd waiting{m_nOut, POLLIN, 0};
      if (poll(&waiting, 1, 60000) <= 0) {
        Fail("no answer within a minute");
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

  int Stop() {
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
};

struct CStats {
  double m_nMedian, m_nP90, m_nMax;
};

CStats Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 9 / 10)], ms.back()};
}

const char* const URI = "file:///bench/program.asm";

std::string Change(long version, const std::string& changes) {
  return std::string("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{") +
         "\"textDocument\":{\"uri\":\"" + URI + "\",\"version\":" + std::to_string(version) +
         "},\"contentChanges\":[" + changes + "]}}";
}

std::string RangeChange(size_t line, size_t endLine, const std::string& text) {
  return "{\"range\":{\"start\":{\"line\":" + std::to_string(line) +
         ",\"character\":0},\"end\":{\"line\":" + std::to_string(endLine) +
         ",\"character\":0}},\"text\":" + JsonString(text) + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lsp_latency SERVER PROGRAM [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 51;
  std::ifstream file(argv[2], std::ios::binary);
  std::ostringstream read;
  read << file.rdbuf();
  const std::string text = read.str();
  if (!file || text.empty()) {
    Fail(std::string("cannot read ") + argv[2]);
  }
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  const size_t middle = lines / 2;
  size_t middleOffset = 0;
  for (size_t line = 0; line < middle; ++line) {
    middleOffset = text.find('\n', middleOffset) + 1;
  }
  const std::string withNop = text.substr(0, middleOffset) + "\tnop\n" + text.substr(middleOffset);

  CServer server(argv[1]);
  server.Send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  if (server.Receive().find("\"capabilities\"") == std::string::npos) {
    Fail("initialize was not answered");
  }
  server.Send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
  long version = 1;
  server.Send(std::string("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{") +
              "\"textDocument\":{\"uri\":\"" + URI +
              "\",\"languageId\":\"epromasm\",\"version\":1," + "\"text\":" + JsonString(text) +
              "}}}");
  const size_t openDiagnostics = server.ReceiveDiagnostics(version);
  const long rssOpen = server.Memory("VmRSS");

  std::vector<double> incremental;
  std::vector<double> whole;
  size_t worstDiagnostics = openDiagnostics;
  const auto timed = [&](const std::string& body, std::vector<double>& into) {
    ++version;
    const auto start = std::chrono::steady_clock::now();
    server.Send(body);
    worstDiagnostics = std::max(worstDiagnostics, server.ReceiveDiagnostics(version));
    const auto end = std::chrono::steady_clock::now();
    into.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  };
  for (int round = 0; round < rounds; ++round) {
    timed(Change(version + 1, RangeChange(middle, middle, "\tnop\n")), incremental);
    timed(Change(version + 1, RangeChange(middle, middle + 1, "")), incremental);
  }
  for (int round = 0; round < rounds; ++round) {
    timed(Change(version + 1, "{\"text\":" + JsonString(withNop) + "}"), whole);
    timed(Change(version + 1, "{\"text\":" + JsonString(text) + "}"), whole);
  }
  const long rssEnd = server.Memory("VmRSS");
  const long rssPeak = server.Memory("VmHWM");
  server.Send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  server.Receive();
  server.Send(R"({"jsonrpc":"2.0","method":"exit"})");
  const int status = server.Stop();

  const CStats a = Summarise(incremental);
  const CStats b = Summarise(whole);
  std::printf(
      "program: %s, %zu lines, %zu bytes; diagnostics on open: %zu, most after a change: %zu\n",
      argv[2], lines, text.size(), openDiagnostics, worstDiagnostics);
  std::printf("| change | changes | median ms | p90 ms | max ms |\n|---|---:|---:|---:|---:|\n");
  std::printf("| one line inserted or removed | %zu | %.2f | %.2f | %.2f |\n", incremental.size(),
              a.m_nMedian, a.m_nP90, a.m_nMax);
  std::printf("| the whole text | %zu | %.2f | %.2f | %.2f |\n", whole.size(), b.m_nMedian,
              b.m_nP90, b.m_nMax);
  std::printf(
      "server memory: %.1f MiB resident after opening, %.1f MiB at the end, peak %.1f MiB; "
      "exit status %d\n",
      static_cast<double>(rssOpen) / 1024, static_cast<double>(rssEnd) / 1024,
      static_cast<double>(rssPeak) / 1024, status);
  const bool met = a.m_nMedian <= GOAL_MS && status == 0;
  std::printf("didChange to publishDiagnostics: median %.2f ms, at most %.0f ms: %s\n", a.m_nMedian,
              GOAL_MS, met ? "met" : "NOT MET");
  return met ? 0 : 1;
}
