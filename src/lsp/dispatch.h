// The server's state between messages and the dispatch of each message to
// its method: the protocol's rules for requests, notifications, the
// lifecycle and errors.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/document.h"
#include "lsp/protocol.h"

namespace epromasm {

inline constexpr int LSP_EXIT_CLEAN = 0;   // exit after shutdown
inline constexpr int LSP_EXIT_FAILED = 1;  // exit without shutdown, broken framing
// Deeper than any message of the protocol; deeper bodies are refused before
// they are parsed, so that no nesting costs more than its bytes.
inline constexpr size_t LSP_MAX_NESTING = 64;

enum class ServerState {
  SERVER_STARTING,       // waiting for initialize
  SERVER_RUNNING,        // initialized
  SERVER_SHUTTING_DOWN,  // shutdown answered: only exit is left
};

// What one message gave: bodies to send, in order; lines for standard
// error; and the exit status once the server is to end.
struct CServerOutput {
  std::vector<std::string> m_strMessages;
  std::vector<std::string> m_strLog;
  std::optional<int> m_nExitStatus;
};

class CLanguageServer {
 public:
  // `includeDirs`: where the names of include lines are looked for after
  // the document's own folder, before those the client's initialize names.
  explicit CLanguageServer(const std::vector<std::string>& includeDirs = {});

  CServerOutput Handle(std::string_view body);
  // The status when the input ends without exit.
  int EndOfInputStatus() const {
    return m_eState == ServerState::SERVER_SHUTTING_DOWN ? LSP_EXIT_CLEAN : LSP_EXIT_FAILED;
  }

 private:
  using CRequestHandler = CReply (CLanguageServer::*)(const CJson& params);
  using CNotificationHandler = void (CLanguageServer::*)(const CJson& params,
                                                         CServerOutput& output);

  void HandleMessage(const CJson& message, CServerOutput& output);
  // A well-formed message, by its method; `id` is null for a notification.
  void Dispatch(const std::string& method, const CJson* id, const CJson& params,
                CServerOutput& output);
  CReply HandleRequest(const std::string& method, const CJson& params);
  void HandleNotification(const std::string& method, const CJson& params, CServerOutput& output);

  // An open document and what names it on disk.
  struct COpenDocument {
    CDocument m_document;
    uint64_t m_nOrder = 0;          // in the order opened
    std::string m_strPath;          // of its file: URI; empty for another URI
    std::string m_strDiskIdentity;  // of that file, when it exists
    std::string m_strOwner;         // the document whose analysis holds it; empty: its own
  };

  const CDocument* FindDocument(const std::string& uri) const;
  void Publish(const std::string& uri, CServerOutput& output) const;
  // What the analysis reads for a path: an open document's text, else the
  // file on disk.
  CFileContents ReadForAnalysis(const std::string& path) const;
  CProgramSource SourceOf(const std::string& uri, const COpenDocument& open) const;
  // After a document was opened, changed or closed: analyses again every
  // program that reads it, gives each open document the analysis its lines
  // are part of, and publishes the diagnostics of those whose changed.
  void Settle(const std::string& uri, const std::string& path, const std::string& diskIdentity,
              CServerOutput& output);

  // Requests.
  CReply Initialize(const CJson& params);
  CReply Shutdown(const CJson& params);
  CReply AnswerHover(const CJson& params);
  CReply AnswerDefinition(const CJson& params);
  CReply AnswerReferences(const CJson& params);
  CReply AnswerPrepareRename(const CJson& params);
  CReply AnswerRename(const CJson& params);
  CReply AnswerDocumentSymbol(const CJson& params);
  CReply AnswerCompletion(const CJson& params);
  CReply AnswerSemanticTokensFull(const CJson& params);
  CReply AnswerInlayHint(const CJson& params);
  CReply AnswerCodeAction(const CJson& params);
  CReply AnswerDocumentLink(const CJson& params);
  // Notifications.
  void OpenDocument(const CJson& params, CServerOutput& output);
  void ChangeDocument(const CJson& params, CServerOutput& output);
  void CloseDocument(const CJson& params, CServerOutput& output);
  void Exit(const CJson& params, CServerOutput& output);

  // The request's document and position, or the error; a document that is
  // not open gives a null result.
  CReply AnswerAtPosition(
      const CJson& params,
      const std::function<CReply(const CDocument&, const CDocumentPosition&)>& answer);
  CReply AnswerForDocument(
      const CJson& params,
      const std::function<CReply(const CDocument&, const std::string&)>& answer);

  static const std::map<std::string_view, CRequestHandler>& Requests();
  static const std::map<std::string_view, CNotificationHandler>& Notifications();

  ServerState m_eState = ServerState::SERVER_STARTING;
  std::map<std::string, COpenDocument, std::less<>> m_documents;
  uint64_t m_nOpened = 0;
  std::vector<std::string> m_includeDirs;  // absolute
};

// The deepest nesting of arrays and objects in a JSON text, strings
// skipped; it stops counting past `limit`.
size_t MeasureNesting(std::string_view body, size_t limit);

}  // namespace epromasm
