/*
 * Takes one JSON-RPC message at a time, checks it, and routes it through a table to the handler
 * for its method, gathering replies and log lines in a CServerOutput. The server's state decides
 * which methods are accepted. Open documents shadow the files on disk when a program is analysed,
 * and a document that another open one includes shares that program's analysis. Settle restores
 * this sharing for a given URI and publishes the diagnostics of the documents whose analysis was
 * replaced.
 */
#include "lsp/dispatch.h"

#include <algorithm>
#include <exception>

#include "lsp/diagnostics_feature.h"
#include "lsp/disk_files.h"
#include "source/disk_file.h"

namespace epromasm {

namespace {

// Booleans, objects and arrays are turned away, as a reply has to repeat the id.
bool IsValidId(const CJson& id) {
  return id.is_string() || id.is_number() || id.is_null();
}

std::string ErrorMessage(const CJson& id, int32_t code, std::string text) {
  return Serialise(MakeResponse(id, CReply::Error(code, std::move(text))));
}

}  // namespace

// Works on the raw text, before the parser builds anything. Brackets inside strings do not count:
// {"a":[1,"]"]} measures 2. The scan ends as soon as the limit is passed, so the result is at most
// limit + 1, not the true depth of a deeper body.
size_t MeasureNesting(std::string_view body, size_t limit) {
  size_t depth = 0;
  size_t deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < body.size() && deepest <= limit; ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket is ignored, since an unsigned depth would wrap below 0. Reporting
      // bad syntax is left to the parser.
      --depth;
    }
  }
  return deepest;
}

CServerOutput CLanguageServer::Handle(std::string_view body) {
  CServerOutput output;
  if (MeasureNesting(body, LSP_MAX_NESTING) > LSP_MAX_NESTING) {
    // The body has not been parsed, so its id is unknown and the reply carries null.
    output.m_strMessages.push_back(ErrorMessage(
        nullptr, LSP_ERROR_INVALID_REQUEST,
        "The message nests deeper than " + std::to_string(LSP_MAX_NESTING) + " levels"));
    return output;
  }
  // With exceptions switched off, bad input comes back as a discarded value, tested next.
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
  // Checked first, because the replies further down repeat the id.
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
  // This answers even a message without an id, with a null one: its shape is too broken to tell
  // whether it was meant as a notification.
  if (method == nullptr || !method->is_string() || version == nullptr || *version != "2.0") {
    output.m_strMessages.push_back(
        ErrorMessage(replyId, LSP_ERROR_INVALID_REQUEST,
                     "A message needs \"jsonrpc\": \"2.0\" and a method name"));
    return;
  }
  // Lets handlers look up members in an object even when the message has no params.
  static const CJson NO_PARAMS = CJson::object();
  const CJson* params = FindMember(message, "params");
  Dispatch(method->get_ref<const std::string&>(), id, params != nullptr ? *params : NO_PARAMS,
           output);
}

void CLanguageServer::Dispatch(const std::string& method, const CJson* id, const CJson& params,
                               CServerOutput& output) {
  // Without an id there is nobody to answer, so a handler's exception becomes a log line and the
  // server goes on.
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
  // Reached by success and failure alike, so a request gets one reply either way.
  output.m_strMessages.push_back(Serialise(MakeResponse(*id, reply)));
}

CReply CLanguageServer::HandleRequest(const std::string& method, const CJson& params) {
  // While starting, initialize alone gets through; while running, everything but initialize; once
  // shutting down, nothing, not even a second shutdown.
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
  return (this->*found->second)(params);
}

void CLanguageServer::HandleNotification(const std::string& method, const CJson& params,
                                         CServerOutput& output) {
  if (method != "exit" && m_eState != ServerState::SERVER_RUNNING) {
    return;  // before initialize and after shutdown only exit counts
  }
  const auto& notifications = Notifications();
  const auto found = notifications.find(method);
  // An unknown notification is dropped without a word, where an unknown request gets an error.
  if (found != notifications.end()) {
    (this->*found->second)(params, output);
  }
}

const std::map<std::string_view, CLanguageServer::CRequestHandler>& CLanguageServer::Requests() {
  // Built once, on first use. The keys are views of string literals, which last as long as the
  // program; a key made from a temporary string would dangle.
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
      {"textDocument/documentLink", &CLanguageServer::AnswerDocumentLink},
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

CLanguageServer::CLanguageServer(const std::vector<std::string>& includeDirs) {
  for (const std::string& dir : includeDirs) {
    // Made absolute once, so a later change of the current folder does not alter where includes
    // are looked for.
    m_includeDirs.push_back(AbsolutePath(dir));
  }
}

// Null when the document is not open, which the callers below turn into a null result or a
// clearing notification.
const CDocument* CLanguageServer::FindDocument(const std::string& uri) const {
  const auto found = m_documents.find(uri);
  return found == m_documents.end() ? nullptr : &found->second.m_document;
}

void CLanguageServer::Publish(const std::string& uri, CServerOutput& output) const {
  // Lets an included file that is open show its own messages instead of a summary on the include
  // line.
  const OpenTest isOpen = [this](const std::string& other) { return m_documents.contains(other); };
  output.m_strMessages.push_back(Serialise(MakePublishDiagnostics(uri, FindDocument(uri), isOpen)));
}

CFileContents CLanguageServer::ReadForAnalysis(const std::string& path) const {
  // The text in the editor wins over the disk, saved or not. A match by path needs no disk access;
  // the result carries the URI as its identity, which is how Includes later finds the document in
  // a program.
  for (const auto& [uri, open] : m_documents) {
    if (open.m_strPath == path) {
      return CFileContents{0, std::string(open.m_document.GetText()), uri};
    }
  }
  CFileContents disk = ReadDiskFile(path);
  if (disk.m_nError == 0) {
    // The same file by another path.
    for (const auto& [uri, open] : m_documents) {
      // Two paths can lead to one file, through a link for example, so the identity the disk
      // reported is compared as well. Without this the saved text would be analysed beside the
      // open one.
      if (open.m_strDiskIdentity == disk.m_strIdentity) {
        return CFileContents{0, std::string(open.m_document.GetText()), uri};
      }
    }
  }
  return disk;
}

CProgramSource CLanguageServer::SourceOf(const std::string& uri, const COpenDocument& open) const {
  CProgramSource source;
  source.m_strPath = open.m_strPath;
  source.m_strIdentity = uri;
  source.m_includeDirs = m_includeDirs;
  // The reader holds this server's address, so the source must not be used after the server is
  // gone.
  source.m_reader = [this](const std::string& path) { return ReadForAnalysis(path); };
  return source;
}

namespace {

// Whether a program read the document, or might now: it failed to find a
// file, and the document may be that file.
bool Reads(const CProgramAnalysis& program, const std::string& uri, const std::string& path,
           const std::string& diskIdentity) {
  const CAnalysis& analysis = program.GetAnalysis();
  // Starts at 1 because file 0 is the program's own document, not something it included.
  for (size_t file = 1; file < analysis.m_files.size(); ++file) {
    const CProgramFile& read = analysis.m_files[file];
    // The file may have been read while open, under its URI, or from disk, under its disk identity
    // or path. Empty values are skipped, or two documents without a path would pass for the same
    // file.
    if (read.m_strIdentity == uri ||
        (!diskIdentity.empty() && read.m_strIdentity == diskIdentity) ||
        (!path.empty() && read.m_strPath == path)) {
      return true;
    }
  }
  // An include with a negative file number found nothing. The document might now supply it, so the
  // program counts as a reader; a document without a path cannot.
  return !path.empty() &&
         std::any_of(analysis.m_includes.begin(), analysis.m_includes.end(),
                     [](const CIncludeLine& include) { return include.m_nFile < 0; });
}

// Whether a program read an open document as one of its included files.
bool Includes(const CProgramAnalysis& program, const std::string& uri) {
  const std::optional<uint32_t> file = program.FindFile(uri);
  // A visit is required too, since joining a program means taking one of its visits.
  return file && *file != 0 && program.FirstVisitOf(*file);
}

}  // namespace

void CLanguageServer::Settle(const std::string& uri, const std::string& path,
                             const std::string& diskIdentity, CServerOutput& output) {
  // Held, not just their addresses: a new analysis could take the place of
  // a freed one and pass for unchanged.
  std::map<std::string, std::shared_ptr<const CProgramAnalysis>, std::less<>> before;
  std::vector<std::pair<const std::string*, COpenDocument*>> order;
  for (auto& [name, open] : m_documents) {
    before.emplace(name, open.m_document.GetProgram());
    order.emplace_back(&name, &open);
  }
  // Sorted by when the documents were opened, so the searches below settle on the earliest
  // includer.
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.second->m_nOrder < b.second->m_nOrder; });
  // Clears the owner along with the new analysis, so that an empty owner means the document has
  // its own program.
  const auto analyseAlone = [this](const std::string& name, COpenDocument& open) {
    open.m_strOwner.clear();
    open.m_document.Analyse(SourceOf(name, open));
  };
  // The analyses that read the document, or that it held.
  for (auto& [name, open] : order) {
    // A document whose owner was closed must be analysed again by itself. One that still has an
    // owner is left alone here: the owner is analysed again if it read the changed file, and the
    // new program is handed on by Join below.
    const bool ownerGone = !open->m_strOwner.empty() && !m_documents.contains(open->m_strOwner);
    if (ownerGone ||
        (open->m_strOwner.empty() &&
         (*name == uri || Reads(*open->m_document.GetProgram(), uri, path, diskIdentity)))) {
      analyseAlone(*name, *open);
    }
  }
  // Each document is part of the first opened of the programs that include
  // it, and a program of its own when none does. A document that joins
  // another's program leaves its own, which may have held others: so until
  // nothing moves (a bound, so that files including each other settle).
  for (size_t round = 0; round <= order.size(); ++round) {
    bool moved = false;
    for (auto& entry : order) {
      const std::string* name = entry.first;
      COpenDocument* open = entry.second;
      // An owner must itself be unowned, so ownership stays one level deep. Say C, B and A were
      // opened in that order, A includes B and B includes C. In round 0 C goes to B, then B to A.
      // In round 1 B no longer qualifies, so C goes to A, whose program holds both.
      const auto includer = std::find_if(order.begin(), order.end(), [&](const auto& other) {
        return other.second != open && other.second->m_strOwner.empty() &&
               Includes(*other.second->m_document.GetProgram(), *name);
      });
      if (includer != order.end()) {
        // Counts when a document gives up its own program, as others may have depended on it. A
        // change from one owner to another does not call for a further round.
        moved = moved || open->m_strOwner.empty();
        open->m_strOwner = *includer->first;
      } else if (!open->m_strOwner.empty()) {
        // No program includes it any more, so it gets its own again, which may in turn include
        // others: hence another round.
        analyseAlone(*name, *open);
        moved = true;
      }
    }
    if (!moved) {
      break;
    }
  }
  for (auto& [name, open] : order) {
    if (open->m_strOwner.empty()) {
      continue;
    }
    // The lookup cannot miss: closed owners were cleared above, and the rounds take owners from
    // the open documents.
    const COpenDocument& owner = m_documents.find(open->m_strOwner)->second;
    const std::shared_ptr<const CProgramAnalysis>& program = owner.m_document.GetProgram();
    const std::optional<uint32_t> file = program->FindFile(*name);
    const std::optional<uint32_t> visit = file ? program->FirstVisitOf(*file) : std::nullopt;
    // Checked again because the rounds may have stopped at their bound, leaving an owner that is
    // itself owned. Both conditions must hold before the document takes over the program.
    if (owner.m_strOwner.empty() && visit) {
      open->m_document.Join(program, *visit);
    } else {
      analyseAlone(*name, *open);  // a round bound cut short
    }
  }
  for (auto& [name, open] : order) {
    // The document the call is about is published even if its analysis stayed the same. For the
    // others a different address means a new analysis, and the unchanged ones are spared a repeat.
    if (*name == uri || before.find(*name)->second != open->m_document.GetProgram()) {
      Publish(*name, output);
    }
  }
  if (!m_documents.contains(uri)) {
    Publish(uri, output);  // closed: cleared
  }
}

CReply CLanguageServer::AnswerAtPosition(
    const CJson& params,
    const std::function<CReply(const CDocument&, const CDocumentPosition&)>& answer) {
  const std::optional<CDocumentPosition> at = ReadDocumentPosition(params);
  if (!at) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS,
                         "textDocument.uri and a position of two unsigned integers are needed");
  }
  const CDocument* document = FindDocument(at->m_strUri);
  // A document that is not open gives a null result, not an error; the callback runs just for an
  // open one, so it need not test for that.
  return document == nullptr ? CReply::Result(nullptr) : answer(*document, *at);
}

CReply CLanguageServer::AnswerForDocument(
    const CJson& params,
    const std::function<CReply(const CDocument&, const std::string&)>& answer) {
  // The same contract as AnswerAtPosition for requests about a whole document: a missing URI is an
  // error, an unopened document a null result.
  const std::string* uri = ReadDocumentUri(params);
  if (uri == nullptr) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, "textDocument.uri is needed");
  }
  const CDocument* document = FindDocument(*uri);
  return document == nullptr ? CReply::Result(nullptr) : answer(*document, *uri);
}

}  // namespace epromasm
