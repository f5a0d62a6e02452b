// The language server under arbitrary input: raw bytes through the framing
// and the whole loop, or a script of protocol messages (documents opened
// with arbitrary text, edited at arbitrary positions, every method asked
// with arbitrary parameters, arbitrary bodies) through the dispatch. Every
// message the server writes must be JSON, every request get exactly one
// answer, and every range run forward.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/dispatch.h"
#include "lsp/language_server.h"

namespace {

using namespace epromasm;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "lsp_fuzzer: %s\n", what.c_str());
  std::abort();
}

// Reads the script: bytes, small numbers and pieces of text.
class CScript {
 public:
  // Keeps only a view, so the bytes must outlive the script; here they are the fuzzer's input,
  // which lasts for the call.
  explicit CScript(std::string_view bytes) : m_strBytes(bytes) {}

  bool Done() const { return m_nAt >= m_strBytes.size(); }
  // Past the end this gives 0 and does not move, so a message begun on the last bytes is still
  // completed, with zeros and empty texts.
  uint8_t Byte() { return Done() ? 0 : static_cast<uint8_t>(m_strBytes[m_nAt++]); }
  // Mostly small, now and then the largest values a client could send.
  uint64_t Number() {
    // 0xFF gives 4294967295, the largest 32-bit value, and 0xFE gives 2 to the power of 40, which
    // no 32-bit field holds; 0 to 253 stand for themselves.
    const uint8_t byte = Byte();
    return byte == 0xFF ? UINT32_MAX : byte == 0xFE ? uint64_t{1} << 40 : byte;
  }
  std::string Text() {
    // Two bytes give a length of up to 65535. substr cuts it to what is left, and m_nAt moves by
    // the piece actually taken, so it cannot pass the end, where substr would throw.
    const size_t length = Byte() | (size_t{Byte()} << 8);
    const std::string_view text = std::string_view(m_strBytes).substr(m_nAt, length);
    m_nAt += text.size();
    return std::string(text);
  }

 private:
  std::string_view m_strBytes;
  size_t m_nAt = 0;
};

// NextMessage sends these with an id, so each must be answered once, even the unknown method, a
// repeated initialize and $/cancelRequest, which the protocol has as a notification.
const char* const METHODS[] = {
    "textDocument/hover",
    "textDocument/definition",
    "textDocument/references",
    "textDocument/prepareRename",
    "textDocument/rename",
    "textDocument/documentSymbol",
    "textDocument/completion",
    "textDocument/semanticTokens/full",
    "textDocument/inlayHint",
    "textDocument/codeAction",
    "initialize",
    "shutdown",
    "textDocument/unknown",
    "$/cancelRequest",
};
const char* const URIS[] = {"file:///a.asm", "file:///b.asm", ""};

CJson PositionFrom(CScript& script) {
  return {{"line", script.Number()}, {"character", script.Number()}};
}

// Puts the fields of several requests into one object, so that it serves whichever method was
// drawn. A braced list is evaluated left to right, so the script is read in the order written.
CJson ParamsFrom(CScript& script, const std::string& uri) {
  CJson params = {{"textDocument", {{"uri", uri}, {"version", script.Number()}}},
                  {"position", PositionFrom(script)},
                  {"range", {{"start", PositionFrom(script)}, {"end", PositionFrom(script)}}},
                  {"newName", script.Text()},
                  {"context", {{"includeDeclaration", (script.Byte() & 1) != 0}}}};
  // Also taken once the script has run out, as Byte then gives 0.
  if ((script.Byte() & 3) == 0) {
    params["context"]["only"] = {"quickfix"};
  }
  return params;
}

// Every range of a message runs forward.
void CheckRanges(const CJson& value) {
  if (value.is_object()) {
    const auto start = value.find("start");
    const auto end = value.find("end");
    if (start != value.end() && end != value.end() && start->is_object() && end->is_object() &&
        start->contains("line") && end->contains("line")) {
      const auto a =
          std::make_pair((*start)["line"].get<uint64_t>(), (*start)["character"].get<uint64_t>());
      const auto b =
          std::make_pair((*end)["line"].get<uint64_t>(), (*end)["character"].get<uint64_t>());
      // Pairs compare by line first, then by character: (1, 9) to (2, 0) runs forward, (2, 0) to
      // (1, 9) fails. An empty range passes.
      if (b < a) {
        Fail("a range ends before it starts: " + value.dump());
      }
    }
  }
  // Descends into arrays and objects alike, so ranges at any depth of a result are reached.
  if (value.is_structured()) {
    for (const CJson& member : value) {
      CheckRanges(member);
    }
  }
}

// Sends one body; a request with an id must get exactly one answer.
bool Send(CLanguageServer& server, const std::string& body, const CJson* id) {
  const CServerOutput output = server.Handle(body);
  size_t answers = 0;
  for (const std::string& text : output.m_strMessages) {
    const CJson message = CJson::parse(text, nullptr, false);
    if (message.is_discarded()) {
      Fail("the server wrote a message that is not JSON: " + text);
    }
    // Messages without this id, such as notifications, are checked for JSON and ranges but not
    // counted as answers.
    if (id != nullptr && message.contains("id") && message["id"] == *id) {
      ++answers;
    }
    CheckRanges(message);
  }
  if (id != nullptr && answers != 1) {
    Fail(std::to_string(answers) + " answers to " + body.substr(0, 200));
  }
  // False once the server has set an exit status; RunScript then sends nothing more.
  return !output.m_nExitStatus.has_value();
}

std::string Message(const std::string& method, CJson params, const CJson* id) {
  CJson message = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  if (id != nullptr) {
    message["id"] = *id;
  }
  // Script text may be invalid UTF-8, on which dump throws by default; with replace it writes
  // U+FFFD instead. Malformed bytes reach the server through case 5 of NextMessage and through
  // RunRaw.
  return message.dump(-1, ' ', false, CJson::error_handler_t::replace);
}

// The next message of the script; `request` says whether it is one (with `id`).
std::string NextMessage(CScript& script, const CJson& id, bool& request) {
  const uint8_t op = script.Byte();
  const std::string uri = URIS[(op >> 4) % std::size(URIS)];
  const CJson document = {{"uri", uri}, {"version", script.Number()}};
  request = false;
  switch (op & 7) {
    case 0:
      return Message("textDocument/didOpen",
                     {{"textDocument", {{"uri", uri}, {"version", 1}, {"text", script.Text()}}}},
                     nullptr);
    case 1: {
      const CJson range = {{"start", PositionFrom(script)}, {"end", PositionFrom(script)}};
      return Message("textDocument/didChange",
                     {{"textDocument", document},
                      {"contentChanges", {{{"range", range}, {"text", script.Text()}}}}},
                     nullptr);
    }
    case 2:
      return Message("textDocument/didChange",
                     {{"textDocument", document}, {"contentChanges", {{{"text", script.Text()}}}}},
                     nullptr);
    case 3:
    case 4: {
      request = true;
      // The method's byte first: the order of a call's arguments is the compiler's choice.
      const char* method = METHODS[script.Byte() % std::size(METHODS)];
      return Message(method, ParamsFrom(script, uri), &id);
    }
    case 5:
      return script.Text();  // anything at all
    case 6: {
      request = true;
      const char* method = METHODS[script.Byte() % std::size(METHODS)];
      const CJson params = CJson::parse(script.Text(), nullptr, false);
      return Message(method, params.is_discarded() ? CJson("x") : params, &id);
    }
    default:
      return Message(op & 0x80 ? "exit" : "textDocument/didClose", {{"textDocument", document}},
                     nullptr);
  }
}

void RunScript(CScript& script) {
  CLanguageServer server;
  // Seven of eight values start with the handshake; the others let messages reach a server that is
  // not initialized yet.
  if ((script.Byte() & 7) != 0) {
    const CJson id = 0;
    Send(server, Message("initialize", CJson::object(), &id), &id);
  }
  // Each round reads at least the op byte, so the loop ends. Ids count up from 1, apart from the 0
  // above, so an answer belongs to one request.
  for (int64_t next = 1; !script.Done(); ++next) {
    const CJson id = next;
    bool request = false;
    const std::string body = NextMessage(script, id, request);
    if (!Send(server, body, request ? &id : nullptr)) {
      return;
    }
  }
}

// Raw bytes through the whole loop: it must end with 0 or 1 and write only
// whole frames of JSON.
void RunRaw(std::string_view bytes) {
  std::istringstream in{std::string(bytes)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunLanguageServer(in, out, err);
  if (status != LSP_EXIT_CLEAN && status != LSP_EXIT_FAILED) {
    Fail("exit status " + std::to_string(status));
  }
  const std::string written = out.str();
  // Walks the output frame by frame. For a first frame with length 2 and body {}, the number is at
  // 16, the blank line at 17, the body at 21, and the next frame at 23.
  for (size_t at = 0; at < written.size();) {
    const std::string header = "Content-Length: ";
    const size_t end = written.find("\r\n\r\n", at);
    if (written.compare(at, header.size(), header) != 0 || end == std::string::npos) {
      Fail("a frame without its header");
    }
    // stoul stops at the first character that is no digit, so further header fields before the
    // blank line do no harm.
    const size_t length = std::stoul(written.substr(at + header.size(), end - at - header.size()));
    if (CJson::parse(written.substr(end + 4, length), nullptr, false).is_discarded()) {
      Fail("a body that is not JSON");
    }
    at = end + 4 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is read below, so an empty input has to leave here.
  if (size == 0) {
    return 0;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    RunRaw(bytes);
  } else {
    CScript script(bytes);
    RunScript(script);
  }
  return 0;
}
