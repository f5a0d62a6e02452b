/*
 * Takes one message body at a time and turns it into the replies, notifications and log lines of a
 * CServerOutput. Handle checks nesting and syntax, HandleMessage checks the envelope, and Dispatch
 * separates requests from notifications by whether an id is present. Requests end in a response,
 * while notifications can at most add messages of their own or a log line. m_eState decides what
 * is accepted before a handler is looked up by method name, and handlers reach open texts through
 * m_documents.
 */
#include "lsp/dispatch.h"

#include <exception>

#include "lsp/diagnostics_feature.h"

namespace epromasm {

namespace {

bool IsValidId(const CJson& id) {
  return id.is_string() || id.is_number() || id.is_null();
}

std::string ErrorMessage(const CJson& id, int32_t code, std::string text) {
  return Serialise(MakeResponse(id, CReply::Error(code, std::move(text))));
}

}  // namespace

// Counts open brackets on the raw bytes without checking that they pair up. `[{"a":"["}]` gives 2,
// because the bracket inside the string does not count. The scan stops once the limit is passed,
// so a result above it means only "too deep" and is not the full depth.
size_t MeasureNesting(std::string_view body, size_t limit) {
  size_t depth = 0;
  size_t deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < body.size() && deepest <= limit; ++i) {
    const char c = body[i];
    if (inString) {
      // Skips the escaped character, so that `\"` does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket must not take the unsigned depth below 0, where it would wrap; the
      // parser reports such text later.
      --depth;
    }
  }
  return deepest;
}

CServerOutput CLanguageServer::Handle(std::string_view body) {
  CServerOutput output;
  // Runs before the parser builds a value, so no message that goes further is nested deeper than
  // the limit. The id has not been read yet, so the reply carries a null one.
  if (MeasureNesting(body, LSP_MAX_NESTING) > LSP_MAX_NESTING) {
    output.m_strMessages.push_back(ErrorMessage(
        nullptr, LSP_ERROR_INVALID_REQUEST,
        "The message nests deeper than " + std::to_string(LSP_MAX_NESTING) + " levels"));
    return output;
  }
  // The last argument turns exceptions off: bad text gives a discarded value, which the next test
  // catches.
  const CJson message = CJson::parse(body, nullptr, false);
  if (message.is_discarded()) {
    output.m_strMessages.push_back(
        ErrorMessage(nullptr, LSP_ERROR_PARSE, "The message is not JSON"));
    return output;
  }
  HandleMessage(message, output);
  return output;
}

void CLanguageServer::HandleMessage(const CJson& message, CServerOutput& output) {
  const CJson* id = FindMember(message, "id");
  const CJson* method = FindMember(message, "method");
  const std::string* version = FindString(message, "jsonrpc");
  // Checked first because later errors repeat the id in their reply, and one of a wrong type
  // cannot be sent back.
  if (id != nullptr && !IsValidId(*id)) {
    output.m_strMessages.push_back(ErrorMessage(nullptr, LSP_ERROR_INVALID_REQUEST,
                                                "The id is neither a number nor a string"));
    return;
  }
  const CJson replyId = id != nullptr ? *id : CJson(nullptr);
  if (method == nullptr && id != nullptr &&
      (FindMember(message, "result") != nullptr || FindMember(message, "error") != nullptr)) {
    return;  // a response: the server sends no requests, so none is awaited
  }
  if (method == nullptr || !method->is_string() || version == nullptr || *version != "2.0") {
    output.m_strMessages.push_back(
        ErrorMessage(replyId, LSP_ERROR_INVALID_REQUEST,
                     "A message needs \"jsonrpc\": \"2.0\" and a method name"));
    return;
  }
  // Handlers always receive a reference, so a message without params gets this shared empty
  // object, in which every member is simply missing.
  static const CJson NO_PARAMS = CJson::object();
  const CJson* params = FindMember(message, "params");
  Dispatch(method->get_ref<const std::string&>(), id, params != nullptr ? *params : NO_PARAMS,
           output);
}

void CLanguageServer::Dispatch(const std::string& method, const CJson* id, const CJson& params,
                               CServerOutput& output) {
  // A message without an id is a notification and may not be answered, so a failure in its handler
  // goes to the log and the server carries on.
  if (id == nullptr) {
    try {
      HandleNotification(method, params, output);
    } catch (const std::exception& error) {
      output.m_strLog.push_back("The notification " + method + " was dropped: " + error.what());
    }
    return;
  }
  CReply reply;
  try {
    reply = HandleRequest(method, params);
  } catch (const CJson::exception& error) {
    reply = CReply::Error(LSP_ERROR_INVALID_PARAMS, error.what());
  } catch (const std::exception& error) {
    reply = CReply::Error(LSP_ERROR_INTERNAL, error.what());
  }
  // Results and caught failures both leave here, so the request gets one response under its own
  // id.
  output.m_strMessages.push_back(Serialise(MakeResponse(*id, reply)));
}

CReply CLanguageServer::HandleRequest(const std::string& method, const CJson& params) {
  // The state is tested before the method table, so before initialize even an unknown method gets
  // "not initialized". While shutting down every request is refused, a second shutdown included.
  switch (m_eState) {
    case ServerState::SERVER_STARTING:
      if (method != "initialize") {
        return CReply::Error(LSP_ERROR_NOT_INITIALIZED, "The server is not initialized yet");
      }
      break;
    case ServerState::SERVER_RUNNING:
      if (method == "initialize") {
        return CReply::Error(LSP_ERROR_INVALID_REQUEST, "The server is initialized already");
      }
      break;
    case ServerState::SERVER_SHUTTING_DOWN:
      return CReply::Error(LSP_ERROR_INVALID_REQUEST, "The server is shutting down");
  }
  const auto& requests = Requests();
  const auto found = requests.find(method);
  if (found == requests.end()) {
    return CReply::Error(LSP_ERROR_METHOD_NOT_FOUND, "Unknown method: " + method);
  }
  // The table holds pointers to member functions, so the entry is called on this server.
  return (this->*found->second)(params);
}

void CLanguageServer::HandleNotification(const std::string& method, const CJson& params,
                                         CServerOutput& output) {
  if (method != "exit" && m_eState != ServerState::SERVER_RUNNING) {
    return;  // before initialize and after shutdown only exit counts
  }
  const auto& notifications = Notifications();
  const auto found = notifications.find(method);
  // A notification nobody handles is dropped without a trace, since the sender cannot be given an
  // error.
  if (found != notifications.end()) {
    (this->*found->second)(params, output);
  }
}

// Maps method names to handlers, built once on the first call. The keys are views of string
// literals, which live as long as the program; a key made from a temporary string would dangle. A
// new request needs an entry here.
const std::map<std::string_view, CLanguageServer::CRequestHandler>& CLanguageServer::Requests() {
  static const std::map<std::string_view, CRequestHandler> requests = {
      {"initialize", &CLanguageServer::Initialize},
      {"shutdown", &CLanguageServer::Shutdown},
      {"textDocument/hover", &CLanguageServer::AnswerHover},
      {"textDocument/definition", &CLanguageServer::AnswerDefinition},
      {"textDocument/references", &CLanguageServer::AnswerReferences},
      {"textDocument/prepareRename", &CLanguageServer::AnswerPrepareRename},
      {"textDocument/rename", &CLanguageServer::AnswerRename},
      {"textDocument/documentSymbol", &CLanguageServer::AnswerDocumentSymbol},
      {"textDocument/completion", &CLanguageServer::AnswerCompletion},
      {"textDocument/semanticTokens/full", &CLanguageServer::AnswerSemanticTokensFull},
      {"textDocument/inlayHint", &CLanguageServer::AnswerInlayHint},
      {"textDocument/codeAction", &CLanguageServer::AnswerCodeAction},
  };
  return requests;
}

const std::map<std::string_view, CLanguageServer::CNotificationHandler>&
CLanguageServer::Notifications() {
  static const std::map<std::string_view, CNotificationHandler> notifications = {
      {"textDocument/didOpen", &CLanguageServer::OpenDocument},
      {"textDocument/didChange", &CLanguageServer::ChangeDocument},
      {"textDocument/didClose", &CLanguageServer::CloseDocument},
      {"exit", &CLanguageServer::Exit},
  };
  return notifications;
}

// The pointer leads into m_documents and must not be kept past a change that removes the entry.
// Null means the document is not open.
const CDocument* CLanguageServer::FindDocument(const std::string& uri) const {
  const auto found = m_documents.find(uri);
  return found == m_documents.end() ? nullptr : &found->second;
}

// Looks the document up afresh, so m_documents must be updated before the call. Once the entry is
// gone, the lookup gives null and an empty list is sent, which clears the client's display.
void CLanguageServer::Publish(const std::string& uri, CServerOutput& output) const {
  output.m_strMessages.push_back(Serialise(MakePublishDiagnostics(uri, FindDocument(uri))));
}

CReply CLanguageServer::AnswerAtPosition(
    const CJson& params,
    const std::function<CReply(const CDocument&, const CDocumentPosition&)>& answer) {
  // Malformed params are an error, but a well-formed position in a document that is not open gets
  // a null result, and `answer` is not called.
  const std::optional<CDocumentPosition> at = ReadDocumentPosition(params);
  if (!at) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS,
                         "textDocument.uri and a position of two unsigned integers are needed");
  }
  const CDocument* document = FindDocument(at->m_strUri);
  return document == nullptr ? CReply::Result(nullptr) : answer(*document, *at);
}

CReply CLanguageServer::AnswerForDocument(
    const CJson& params,
    const std::function<CReply(const CDocument&, const std::string&)>& answer) {
  // Follows the same pattern as AnswerAtPosition for requests that concern a whole document, where
  // only the uri is required.
  const std::string* uri = ReadDocumentUri(params);
  if (uri == nullptr) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, "textDocument.uri is needed");
  }
  const CDocument* document = FindDocument(*uri);
  return document == nullptr ? CReply::Result(nullptr) : answer(*document, *uri);
}

}  // namespace epromasm
