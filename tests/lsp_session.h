// A scripted language server session for tests: messages are framed as a
// client frames them, the server runs over string streams until its input
// ends, and what it wrote is read back as messages.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/language_server.h"

namespace test {

using CJson = nlohmann::json;

// "Content-Length: N\r\n\r\n" and the body.
inline std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The bodies of a stream of framed messages; a broken frame ends the list
// with the string "<broken frame>".
inline std::vector<std::string> Unframed(const std::string& stream) {
  std::vector<std::string> bodies;
  size_t at = 0;
  while (at < stream.size()) {
    const std::string header = "Content-Length: ";
    const size_t end = stream.find("\r\n\r\n", at);
    if (stream.compare(at, header.size(), header) != 0 || end == std::string::npos) {
      bodies.push_back("<broken frame>");
      break;
    }
    const size_t length = std::stoul(stream.substr(at + header.size(), end - at - header.size()));
    bodies.push_back(stream.substr(end + 4, length));
    at = end + 4 + length;
  }
  return bodies;
}

struct CTranscript {
  int m_nExit = -1;
  std::vector<CJson> m_messages;
  std::string m_strErr;

  // The response to the request with that id; null JSON when there is none.
  CJson Response(int64_t id) const {
    for (const CJson& message : m_messages) {
      if (message.contains("id") && message["id"] == id &&
          (message.contains("result") || message.contains("error"))) {
        return message;
      }
    }
    return nullptr;
  }
  // Every notification of that method, in order.
  std::vector<CJson> Notifications(const std::string& method) const {
    std::vector<CJson> found;
    for (const CJson& message : m_messages) {
      if (message.value("method", "") == method) {
        found.push_back(message);
      }
    }
    return found;
  }
};

class CSession {
 public:
  // Starts with initialize (id 0) and initialized unless told not to.
  explicit CSession(bool initialize = true) {
    if (initialize) {
      Request(0, "initialize", {{"processId", nullptr}, {"capabilities", CJson::object()}});
      Notify("initialized", CJson::object());
    }
  }

  void Request(int64_t id, const std::string& method, CJson params) {
    Raw(CJson{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}
            .dump());
  }
  void Notify(const std::string& method, CJson params) {
    Raw(CJson{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump());
  }
  void Raw(const std::string& body) { m_strInput += Framed(body); }
  void Bytes(const std::string& bytes) { m_strInput += bytes; }

  void Open(const std::string& uri, const std::string& text, int64_t version = 1) {
    Notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "epromasm"}, {"version", version}, {"text", text}}}});
  }
  void Shutdown(int64_t id) {
    Request(id, "shutdown", nullptr);
    Notify("exit", nullptr);
  }

  CTranscript Run() const {
    std::istringstream in(m_strInput);
    std::ostringstream out;
    std::ostringstream err;
    CTranscript transcript;
    transcript.m_nExit = epromasm::RunLanguageServer(in, out, err);
    for (const std::string& body : Unframed(out.str())) {
      transcript.m_messages.push_back(CJson::parse(body, nullptr, false));
    }
    transcript.m_strErr = err.str();
    return transcript;
  }

 private:
  std::string m_strInput;
};

inline CJson Position(uint32_t line, uint32_t character) {
  return {{"line", line}, {"character", character}};
}
inline CJson Range(uint32_t line, uint32_t start, uint32_t endLine, uint32_t end) {
  return {{"start", Position(line, start)}, {"end", Position(endLine, end)}};
}
inline CJson At(const std::string& uri, uint32_t line, uint32_t character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", Position(line, character)}};
}

}  // namespace test
