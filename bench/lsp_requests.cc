// lsp_requests: the language server's answers to what an editor asks, through `SERVER --lsp`
// on pipes.
//
// Usage:
//   lsp_requests latency SERVER PROGRAM [ROUNDS]
//     Opens PROGRAM (the real-sized program of `gen_program epromasm FILE`) and, ROUNDS times
//     (51 by default), for each request: a change (a line "\tnop" put into the middle of the
//     program or taken out again, every address after it moving), its diagnostics, then the
//     request, timed from writing it to reading its answer. The requests: hover, definition,
//     references, prepareRename and rename on the label used most; documentSymbol,
//     semanticTokens/full, inlayHint and codeAction of the whole document; completion of an
//     operand. Prints the median, the 90th percentile and the largest latency of each, and
//     the goal line: every median at most 20 ms.
//   lsp_requests soak SERVER PROGRAM CHANGES
//     CHANGES changes of PROGRAM as above, each followed by every request, written together
//     as a client that does not wait (the inlay hints of the 60 lines around the change,
//     as an editor asks for those in view); every answer must be JSON with its request's id
//     and a result. The goal line: the server's peak memory (VmHWM) grows by less than 1 MiB
//     after the first 100 changes, and every answer is valid.
//   lsp_requests open SERVER FILE [RUNS]
//     The best of RUNS (3) didOpens of FILE to its publishDiagnostics: prints "SECONDS
//     DIAGNOSTICS", the number of diagnostics published.
//   lsp_requests tokens SERVER FILE [RUNS]
//     Opens FILE; the best of RUNS (3) semanticTokens/full, each on a version of its own (the
//     opened one, then the text sent again): prints "SECONDS TOKENS".
// Runs that take more than a second each are not repeated: their noise is small beside them.
// Exits 0 when the goal is met or the figures are printed, 1 when the goal is not met, 2 when
// the measurement could not be made.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "lsp_client.h"

namespace {

using bench::CServer;
using bench::Fail;
using bench::JsonString;

constexpr double LATENCY_GOAL_MS = 20.0;
constexpr long GROWTH_GOAL_KIB = 1024;
constexpr long SOAK_BASELINE_CHANGES = 100;
constexpr double REPEAT_BELOW_SECONDS = 1.0;
constexpr size_t SCREEN_LINES = 60;
const char* const URI = "file:///bench/program.asm";

using CJson = nlohmann::json;

// An answer read once, without building it: whether it is one JSON object, its id, whether it
// holds a result other than null, and the number of items when the result is an array.
class CAnswer : public nlohmann::json_sax<CJson> {
 public:
  static CAnswer Read(const std::string& body) {
    CAnswer answer;
    answer.m_bValid = CJson::sax_parse(body, &answer) && answer.m_bObject;
    return answer;
  }

  bool IsValidFor(int64_t id) const { return m_bValid && m_bHasId && m_nId == id && m_bResult; }
  // The items of an array result; "-" for another.
  std::string Items() const { return m_bResultArray ? std::to_string(m_nItems) : "-"; }

  bool null() override { return Value(false); }
  bool boolean(bool) override { return Value(true); }
  bool number_integer(number_integer_t value) override { return Id(value); }
  bool number_unsigned(number_unsigned_t value) override {
    return Id(static_cast<int64_t>(std::min<uint64_t>(value, INT64_MAX)));
  }
  bool number_float(number_float_t, const string_t&) override { return Value(true); }
  bool string(string_t&) override { return Value(true); }
  bool binary(binary_t&) override { return Value(true); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    if (m_nDepth == 1) {
      m_strKey = name;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // A value starts at the current depth; `present` is false for null.
  bool Value(bool present) {
    if (m_nDepth == 1 && m_strKey == "result") {
      m_bResult = present;
    } else if (m_nDepth == 2 && m_bInResultArray) {
      ++m_nItems;
    }
    return true;
  }
  bool Id(int64_t value) {
    if (m_nDepth == 1 && m_strKey == "id") {
      m_bHasId = true;
      m_nId = value;
    }
    return Value(true);
  }
  bool Open(bool array) {
    if (m_nDepth == 0) {
      m_bObject = !array;
    }
    if (array && m_nDepth == 1 && m_strKey == "result") {
      m_bInResultArray = true;
      m_bResultArray = true;
    }
    Value(true);
    ++m_nDepth;
    return true;
  }
  bool Close() {
    if (--m_nDepth == 1) {
      m_bInResultArray = false;
    }
    return true;
  }

  size_t m_nDepth = 0;
  std::string m_strKey;  // the last key of the top level
  bool m_bValid = false;
  bool m_bObject = false;
  bool m_bHasId = false;
  int64_t m_nId = -1;
  bool m_bResult = false;
  bool m_bResultArray = false;
  bool m_bInResultArray = false;
  size_t m_nItems = 0;
};

// The program's text, where the change goes, and where the label used most stands.
struct CProgram {
  std::string m_strText;
  size_t m_nLines = 0;
  size_t m_nMiddle = 0;  // the line put in takes this number
  std::string m_strHot;
  size_t m_nHotUses = 0;
  size_t m_nHotLine = 0;  // its definition, at column 0
  size_t m_nUseLine = 0;  // its first use
  size_t m_nUseColumn = 0;
  size_t m_nLabels = 0;
};

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Labels are the names before a colon at the start of a line; their uses are those names
// anywhere else outside comments.
CProgram ReadProgram(const std::string& path) {
  CProgram program;
  program.m_strText = bench::ReadWholeFile(path);
  const std::vector<std::string> lines = SplitLines(program.m_strText);
  if (lines.empty()) {
    Fail("the program " + path + " is empty");
  }
  program.m_nLines = lines.size();
  program.m_nMiddle = lines.size() / 2;

  std::map<std::string, size_t> definedOn;
  std::vector<std::string> order;
  for (size_t line = 0; line < lines.size(); ++line) {
    const std::string& text = lines[line];
    size_t end = 0;
    while (end < text.size() && IsNameCharacter(text[end])) {
      ++end;
    }
    if (end > 0 && end < text.size() && text[end] == ':') {
      definedOn.emplace(text.substr(0, end), line);
      order.push_back(text.substr(0, end));
    }
  }
  std::map<std::string, std::vector<std::pair<size_t, size_t>>> uses;
  for (size_t line = 0; line < lines.size(); ++line) {
    const std::string& text = lines[line];
    const size_t stop = std::min(text.find(';'), text.size());
    size_t at = text.find(':');
    at = at < stop && definedOn.contains(text.substr(0, at)) ? at + 1 : 0;
    while (at < stop) {
      if (!IsNameCharacter(text[at])) {
        ++at;
        continue;
      }
      size_t end = at;
      while (end < stop && IsNameCharacter(text[end])) {
        ++end;
      }
      const std::string name = text.substr(at, end - at);
      if (definedOn.contains(name)) {
        uses[name].emplace_back(line, at);
      }
      at = end;
    }
  }
  for (const std::string& name : order) {
    if (uses[name].size() > program.m_nHotUses) {
      program.m_strHot = name;
      program.m_nHotUses = uses[name].size();
    }
  }
  if (program.m_nHotUses == 0) {
    Fail("no label of " + path + " is used");
  }
  program.m_nLabels = order.size();
  program.m_nHotLine = definedOn[program.m_strHot];
  std::tie(program.m_nUseLine, program.m_nUseColumn) = uses[program.m_strHot].front();
  return program;
}

enum class ERequest {
  Hover,
  Definition,
  References,
  PrepareRename,
  Rename,
  DocumentSymbol,
  Completion,
  SemanticTokens,
  InlayHint,
  CodeAction,
};
constexpr ERequest REQUESTS[] = {
    ERequest::Hover,     ERequest::Definition,     ERequest::References, ERequest::PrepareRename,
    ERequest::Rename,    ERequest::DocumentSymbol, ERequest::Completion, ERequest::SemanticTokens,
    ERequest::InlayHint, ERequest::CodeAction,
};
constexpr size_t REQUEST_COUNT = sizeof(REQUESTS) / sizeof(REQUESTS[0]);

const char* NameOf(ERequest request) {
  switch (request) {
    case ERequest::Hover:
      return "hover";
    case ERequest::Definition:
      return "definition";
    case ERequest::References:
      return "references";
    case ERequest::PrepareRename:
      return "prepareRename";
    case ERequest::Rename:
      return "rename";
    case ERequest::DocumentSymbol:
      return "documentSymbol";
    case ERequest::Completion:
      return "completion";
    case ERequest::SemanticTokens:
      return "semanticTokens/full";
    case ERequest::InlayHint:
      return "inlayHint";
    case ERequest::CodeAction:
      return "codeAction";
  }
  return "";
}

std::string Position(size_t line, size_t character) {
  return "{\"line\":" + std::to_string(line) + ",\"character\":" + std::to_string(character) + "}";
}

// The request's body; `nop` says whether the line in the middle is there now. Inlay hints
// are asked for the whole document, or with `screen` for the lines around the change, as an
// editor asks for those in view.
std::string RequestBody(const CProgram& program, ERequest request, int64_t id, bool nop,
                        bool screen) {
  const auto moved = [&program, nop](size_t line) {
    return line + (nop && line >= program.m_nMiddle ? 1 : 0);
  };
  const std::string document = std::string("\"textDocument\":{\"uri\":\"") + URI + "\"}";
  const std::string onLabel = document + ",\"position\":" + Position(moved(program.m_nHotLine), 0);
  const std::string onUse =
      document + ",\"position\":" + Position(moved(program.m_nUseLine), program.m_nUseColumn);
  const std::string whole = document + ",\"range\":{\"start\":" + Position(0, 0) +
                            ",\"end\":" + Position(program.m_nLines + 1, 0) + "}";
  const size_t top = program.m_nMiddle - std::min(program.m_nMiddle, SCREEN_LINES / 2);
  const std::string inView = document + ",\"range\":{\"start\":" + Position(top, 0) +
                             ",\"end\":" + Position(top + SCREEN_LINES, 0) + "}";
  std::string params;
  switch (request) {
    case ERequest::Hover:
    case ERequest::PrepareRename:
      params = onLabel;
      break;
    case ERequest::Definition:
    case ERequest::Completion:
      params = onUse;
      break;
    case ERequest::References:
      params = onLabel + ",\"context\":{\"includeDeclaration\":true}";
      break;
    case ERequest::Rename:
      params = onLabel + ",\"newName\":\"Renamed\"";
      break;
    case ERequest::DocumentSymbol:
    case ERequest::SemanticTokens:
      params = document;
      break;
    case ERequest::InlayHint:
      params = screen ? inView : whole;
      break;
    case ERequest::CodeAction:
      params = whole + ",\"context\":{\"diagnostics\":[]}";
      break;
  }
  return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"textDocument/" +
         NameOf(request) + "\",\"params\":{" + params + "}}";
}

std::string OpenBody(const std::string& text, long version) {
  return std::string("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{") +
         "\"textDocument\":{\"uri\":\"" + URI +
         "\",\"languageId\":\"epromasm\",\"version\":" + std::to_string(version) +
         ",\"text\":" + JsonString(text) + "}}}";
}

std::string ChangeBody(long version, const std::string& changes) {
  return std::string("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{") +
         "\"textDocument\":{\"uri\":\"" + URI + "\",\"version\":" + std::to_string(version) +
         "},\"contentChanges\":[" + changes + "]}}";
}

// The line in the middle put in (`nop`) or taken out.
std::string NopChange(const CProgram& program, long version, bool nop) {
  const std::string line = std::to_string(program.m_nMiddle);
  const std::string end = std::to_string(program.m_nMiddle + (nop ? 0 : 1));
  return ChangeBody(
      version, "{\"range\":{\"start\":{\"line\":" + line + ",\"character\":0},\"end\":{\"line\":" +
                   end + ",\"character\":0}},\"text\":\"" + (nop ? "\\tnop\\n" : "") + "\"}");
}

void Initialize(CServer& server) {
  server.Send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})");
  if (server.Receive().find("\"capabilities\"") == std::string::npos) {
    Fail("initialize was not answered");
  }
  server.Send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
}

// The server initialized, the text opened as version 1 and its diagnostics
// received: where every measurement of a document starts.
void OpenDocument(CServer& server, const std::string& text) {
  Initialize(server);
  server.Send(OpenBody(text, 1));
  server.ReceiveDiagnostics(1);
}

double Milliseconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Percentile(std::vector<double> values, size_t percent) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

int MeasureLatency(const std::string& serverPath, const std::string& path, int rounds) {
  const CProgram program = ReadProgram(path);
  CServer server(serverPath);
  OpenDocument(server, program.m_strText);
  long version = 1;
  std::vector<std::vector<double>> times(REQUEST_COUNT);
  std::vector<size_t> bytes(REQUEST_COUNT);
  std::vector<std::string> items(REQUEST_COUNT);
  bool nop = false;
  int64_t id = 1;
  size_t invalid = 0;
  for (int round = 0; round < rounds; ++round) {
    for (size_t slot = 0; slot < REQUEST_COUNT; ++slot) {
      nop = !nop;
      server.Send(NopChange(program, ++version, nop));
      server.ReceiveDiagnostics(version);
      const std::string body = RequestBody(program, REQUESTS[slot], ++id, nop, false);
      const auto start = std::chrono::steady_clock::now();
      server.Send(body);
      const std::string answer = server.Receive();
      times[slot].push_back(Milliseconds(start));
      const CAnswer read = CAnswer::Read(answer);
      if (!read.IsValidFor(id)) {
        ++invalid;
        std::fprintf(stderr, "lsp_requests: not a valid answer to %s: %.200s\n",
                     NameOf(REQUESTS[slot]), answer.c_str());
      }
      bytes[slot] = answer.size();
      items[slot] = read.Items();
    }
  }
  const int status = server.Stop();

  std::printf(
      "program: %s, %zu lines, %zu labels; requests on %s (used %zu times) or the whole "
      "document, each after a change, %d rounds\n",
      path.c_str(), program.m_nLines, program.m_nLabels, program.m_strHot.c_str(),
      program.m_nHotUses, rounds);
  std::printf(
      "| request | answer KB | items | median ms | p90 ms | max ms |\n"
      "|:---|---:|---:|---:|---:|---:|\n");
  size_t slowest = 0;
  for (size_t slot = 0; slot < REQUEST_COUNT; ++slot) {
    const double median = Percentile(times[slot], 50);
    if (median > Percentile(times[slowest], 50)) {
      slowest = slot;
    }
    std::printf("| %s | %.1f | %s | %.2f | %.2f | %.2f |\n", NameOf(REQUESTS[slot]),
                static_cast<double>(bytes[slot]) / 1000, items[slot].c_str(), median,
                Percentile(times[slot], 90), Percentile(times[slot], 100));
  }
  const double worst = Percentile(times[slowest], 50);
  const bool met = worst <= LATENCY_GOAL_MS && invalid == 0 && status == 0;
  std::printf(
      "every request on the real-sized program after a change, median at most %.0f ms: the "
      "slowest %s %.2f ms%s%s: %s\n",
      LATENCY_GOAL_MS, NameOf(REQUESTS[slowest]), worst,
      invalid == 0 ? "" : (", " + std::to_string(invalid) + " answers not valid").c_str(),
      status == 0 ? "" : (", exit status " + std::to_string(status)).c_str(),
      met ? "met" : "FAILED");
  return met ? 0 : 1;
}

int MeasureSoak(const std::string& serverPath, const std::string& path, long changes) {
  const CProgram program = ReadProgram(path);
  CServer server(serverPath);
  OpenDocument(server, program.m_strText);
  long version = 1;
  const auto start = std::chrono::steady_clock::now();
  int64_t id = 1;
  size_t invalid = 0;
  size_t answers = 0;
  size_t answerBytes = 0;
  long peakAtBaseline = server.Memory("VmHWM");
  bool nop = false;
  for (long change = 1; change <= changes; ++change) {
    nop = !nop;
    std::string written = CServer::Framed(NopChange(program, ++version, nop));
    const int64_t first = id + 1;
    for (const ERequest request : REQUESTS) {
      written += CServer::Framed(RequestBody(program, request, ++id, nop, true));
    }
    server.SendBytes(written);
    server.ReceiveDiagnostics(version);
    for (int64_t expected = first; expected <= id; ++expected) {
      const std::string answer = server.Receive();
      answerBytes += answer.size();
      ++answers;
      if (!CAnswer::Read(answer).IsValidFor(expected)) {
        if (++invalid <= 5) {
          std::fprintf(stderr, "lsp_requests: not a valid answer to request %lld: %.200s\n",
                       static_cast<long long>(expected), answer.c_str());
        }
      }
    }
    if (change == std::min(changes, SOAK_BASELINE_CHANGES)) {
      peakAtBaseline = server.Memory("VmHWM");
    }
  }
  const long peakAtEnd = server.Memory("VmHWM");
  const long residentAtEnd = server.Memory("VmRSS");
  const double seconds = Milliseconds(start) / 1000;
  const int status = server.Stop();

  const long growth = peakAtEnd - peakAtBaseline;
  const long baseline = std::min(changes, SOAK_BASELINE_CHANGES);
  std::printf(
      "program: %s; %ld changes, each followed by every request (%zu), %zu answers of %.0f MB "
      "in %.1f s; answers not valid: %zu; exit status %d\n",
      path.c_str(), changes, REQUEST_COUNT, answers, static_cast<double>(answerBytes) / 1e6,
      seconds, invalid, status);
  std::printf(
      "server peak memory (VmHWM): %.2f MiB after %ld changes, %.2f MiB after %ld; resident at "
      "the end %.2f MiB\n",
      static_cast<double>(peakAtBaseline) / 1024, baseline, static_cast<double>(peakAtEnd) / 1024,
      changes, static_cast<double>(residentAtEnd) / 1024);
  const bool met = growth < GROWTH_GOAL_KIB && invalid == 0 && status == 0 && changes > baseline;
  std::printf(
      "%ld changes with every request between them: peak memory after the first %ld grows by "
      "%+.2f MiB, less than 1 MiB%s; answers that are not JSON with their id and a result: "
      "%zu: %s\n",
      changes, baseline, static_cast<double>(growth) / 1024,
      changes > baseline ? "" : " (too few changes to tell)", invalid, met ? "met" : "FAILED");
  return met ? 0 : 1;
}

// The best of up to `runs` timings, fewer when one takes more than a second.
template <typename TRun>
double BestOf(int runs, TRun run) {
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    const double seconds = run();
    best = best < 0 ? seconds : std::min(best, seconds);
    if (seconds > REPEAT_BELOW_SECONDS) {
      break;
    }
  }
  return best;
}

int MeasureOpen(const std::string& serverPath, const std::string& path, int runs) {
  const std::string text = bench::ReadWholeFile(path);
  CServer server(serverPath);
  Initialize(server);
  long version = 0;
  size_t diagnostics = 0;
  const double best = BestOf(runs, [&] {
    const std::string body = OpenBody(text, ++version);
    const auto start = std::chrono::steady_clock::now();
    server.Send(body);
    diagnostics = server.ReceiveDiagnostics(version);
    return Milliseconds(start) / 1000;
  });
  if (server.Stop() != 0) {
    Fail("the server did not end cleanly");
  }
  std::printf("%.6f %zu\n", best, diagnostics);
  return 0;
}

int MeasureTokens(const std::string& serverPath, const std::string& path, int runs) {
  const std::string text = bench::ReadWholeFile(path);
  CServer server(serverPath);
  OpenDocument(server, text);
  long version = 1;
  int64_t id = 0;
  size_t tokens = 0;
  const double best = BestOf(runs, [&] {
    // Each run on a version of its own: the first on the one opened.
    if (id > 0) {
      server.Send(ChangeBody(++version, "{\"text\":" + JsonString(text) + "}"));
      server.ReceiveDiagnostics(version);
    }
    const std::string body = std::string("{\"jsonrpc\":\"2.0\",\"id\":") + std::to_string(++id) +
                             ",\"method\":\"textDocument/semanticTokens/full\",\"params\":{" +
                             "\"textDocument\":{\"uri\":\"" + URI + "\"}}}";
    const auto start = std::chrono::steady_clock::now();
    server.Send(body);
    const std::string answer = server.Receive();
    const double seconds = Milliseconds(start) / 1000;
    const CJson parsed = CJson::parse(answer, nullptr, false);
    if (parsed.is_discarded() || parsed.value("id", int64_t{-1}) != id ||
        !parsed.contains("result") || !parsed["result"].contains("data")) {
      Fail("not a valid answer to semanticTokens/full: " + answer.substr(0, 200));
    }
    tokens = parsed["result"]["data"].size() / 5;
    return seconds;
  });
  if (server.Stop() != 0) {
    Fail("the server did not end cleanly");
  }
  std::printf("%.6f %zu\n", best, tokens);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr, "usage: lsp_requests latency|soak|open|tokens SERVER FILE [ROUNDS|CHANGES|RUNS]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const char* count = argc > 4 ? argv[4] : nullptr;
  if (mode == "latency") {
    return MeasureLatency(argv[2], argv[3], count ? std::max(1, std::atoi(count)) : 51);
  }
  if (mode == "soak") {
    return MeasureSoak(argv[2], argv[3], count ? std::max(1L, std::atol(count)) : 10000);
  }
  if (mode == "open") {
    return MeasureOpen(argv[2], argv[3], count ? std::max(1, std::atoi(count)) : 3);
  }
  if (mode == "tokens") {
    return MeasureTokens(argv[2], argv[3], count ? std::max(1, std::atoi(count)) : 3);
  }
  std::fprintf(stderr, "lsp_requests: unknown mode %s\n", mode.c_str());
  return 2;
}
