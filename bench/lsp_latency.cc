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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lsp_client.h"

namespace {

using bench::CServer;
using bench::Fail;
using bench::JsonString;

constexpr double GOAL_MS = 20.0;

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
  const std::string text = bench::ReadWholeFile(argv[2]);
  if (text.empty()) {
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
