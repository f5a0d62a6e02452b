// The methods of the dispatch: each reads its parameters, checking their
// types, and hands the document to its feature.
#include <algorithm>

#include "lsp/capabilities.h"
#include "lsp/code_actions.h"
#include "lsp/completion.h"
#include "lsp/disk_files.h"
#include "lsp/dispatch.h"
#include "lsp/document_links.h"
#include "lsp/document_symbols.h"
#include "lsp/hover.h"
#include "lsp/inlay_hints.h"
#include "lsp/navigation.h"
#include "lsp/semantic_tokens.h"
#include "source/disk_file.h"

namespace epromasm {

namespace {

// A document's version: an integer, or nothing.
std::optional<int64_t> ReadVersion(const CJson& textDocument) {
  const CJson* version = FindMember(textDocument, "version");
  if (version == nullptr || !version->is_number_integer()) {
    return std::nullopt;
  }
  // The JSON library keeps unsigned numbers apart from signed ones. A value above INT64_MAX is
  // capped there, where a plain cast would turn it negative: 9223372036854775808 becomes
  // 9223372036854775807.
  return version->is_number_unsigned()
             ? static_cast<int64_t>(std::min<uint64_t>(version->get<uint64_t>(), INT64_MAX))
             : version->get<int64_t>();
}

// The changes of a didChange, or nothing when one of them is malformed.
std::optional<std::vector<CTextChange>> ReadChanges(const CJson& params) {
  // All or nothing: one bad change discards the whole list, because later changes are placed in
  // the text that earlier ones leave. An empty array is valid and gives an empty list.
  const CJson* changes = FindMember(params, "contentChanges");
  if (changes == nullptr || !changes->is_array()) {
    return std::nullopt;
  }
  std::vector<CTextChange> read;
  for (const CJson& change : *changes) {
    const std::string* text = FindString(change, "text");
    if (text == nullptr) {
      return std::nullopt;
    }
    CTextChange& added = read.emplace_back();
    added.m_strText = *text;
    // A change without a range keeps m_range unset, which in the protocol means its text replaces
    // the whole document. A range that is present but malformed must not pass for that, so it
    // fails the list.
    if (const CJson* range = FindMember(change, "range")) {
      added.m_range = ReadRange(*range);
      if (!added.m_range) {
        return std::nullopt;
      }
    }
  }
  return read;
}

// A missing member and one of another type both count as false.
bool ReadFlag(const CJson& object, std::string_view key) {
  const CJson* member = FindMember(object, key);
  return member != nullptr && member->is_boolean() && member->get<bool>();
}

// Whether the client's "only" list admits quick fixes.
bool WantsQuickFix(const CJson& params) {
  const CJson* context = FindMember(params, "context");
  const CJson* only = context == nullptr ? nullptr : FindMember(*context, "only");
  // Without a usable list the client has set no filter, so quick fixes are wanted. An empty array
  // is a filter that admits nothing, as any_of over no elements is false.
  if (only == nullptr || !only->is_array()) {
    return true;
  }
  return std::any_of(only->begin(), only->end(), [](const CJson& kind) {
    return kind.is_string() && (kind == "quickfix" || kind == "");
  });
}

CReply RefuseWithoutRange() {
  return CReply::Error(LSP_ERROR_INVALID_PARAMS, "A range of two positions is needed");
}

}  // namespace

// Options of the wrong type are skipped one by one and never make initialize fail.
CReply CLanguageServer::Initialize(const CJson& params) {
  // initializationOptions.includeDirs: more folders, after the command line's.
  const CJson* options = FindMember(params, "initializationOptions");
  const CJson* dirs = options == nullptr ? nullptr : FindMember(*options, "includeDirs");
  if (dirs != nullptr && dirs->is_array()) {
    for (const CJson& dir : *dirs) {
      if (dir.is_string() && !dir.get_ref<const std::string&>().empty()) {
        // Made absolute now, so the folder does not depend on the working directory later on.
        m_includeDirs.push_back(AbsolutePath(dir.get<std::string>()));
      }
    }
  }
  m_eState = ServerState::SERVER_RUNNING;
  return CReply::Result(DescribeCapabilities());
}

// Only records the state and answers null; the exit status is set by Exit, which comes as a
// notification of its own.
CReply CLanguageServer::Shutdown(const CJson&) {
  m_eState = ServerState::SERVER_SHUTTING_DOWN;
  return CReply::Result(nullptr);
}

// Like the other positional handlers, leaves the reading of URI and position to AnswerAtPosition
// and supplies only the lambda that turns a document and a place in it into a reply.
CReply CLanguageServer::AnswerHover(const CJson& params) {
  return AnswerAtPosition(params, [](const CDocument& document, const CDocumentPosition& at) {
    return CReply::Result(FindHover(document, at.m_position));
  });
}

CReply CLanguageServer::AnswerDefinition(const CJson& params) {
  return AnswerAtPosition(params, [](const CDocument& document, const CDocumentPosition& at) {
    return CReply::Result(FindDefinition(document, at.m_strUri, at.m_position));
  });
}

CReply CLanguageServer::AnswerReferences(const CJson& params) {
  const CJson* context = FindMember(params, "context");
  // Read before the lookup, so the lambda captures a plain bool. Without a context it is false.
  const bool withDefinitions = context != nullptr && ReadFlag(*context, "includeDeclaration");
  return AnswerAtPosition(params, [withDefinitions](const CDocument& document,
                                                    const CDocumentPosition& at) {
    return CReply::Result(FindReferences(document, at.m_strUri, at.m_position, withDefinitions));
  });
}

CReply CLanguageServer::AnswerPrepareRename(const CJson& params) {
  return AnswerAtPosition(params, [](const CDocument& document, const CDocumentPosition& at) {
    return CReply::Result(PrepareRenameAt(document, at.m_position));
  });
}

CReply CLanguageServer::AnswerRename(const CJson& params) {
  // Points into params and is not a copy, so it may be used only while this call runs.
  const std::string* newName = FindString(params, "newName");
  if (newName == nullptr) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, "newName must be a string");
  }
  return AnswerAtPosition(params,
                          [newName](const CDocument& document, const CDocumentPosition& at) {
                            // RenameLabel builds the whole reply itself, since a rename can end in
                            // an error, such as a name that would change how a line is encoded.
                            return RenameLabel(document, at.m_strUri, at.m_position, *newName);
                          });
}

CReply CLanguageServer::AnswerDocumentSymbol(const CJson& params) {
  return AnswerForDocument(params, [](const CDocument& document, const std::string&) {
    return CReply::Result(ListDocumentSymbols(document));
  });
}

CReply CLanguageServer::AnswerCompletion(const CJson& params) {
  return AnswerAtPosition(params, [](const CDocument& document, const CDocumentPosition& at) {
    return CReply::Result(CompleteAt(document, at.m_position));
  });
}

CReply CLanguageServer::AnswerSemanticTokensFull(const CJson& params) {
  return AnswerForDocument(params, [](const CDocument& document, const std::string&) {
    return CReply::Result(EncodeSemanticTokens(FindSemanticTokens(document)));
  });
}

CReply CLanguageServer::AnswerInlayHint(const CJson& params) {
  const CJson* range = FindMember(params, "range");
  // A missing range and a malformed one both end as nothing, so one check below refuses either.
  const std::optional<CRange> read = range == nullptr ? std::nullopt : ReadRange(*range);
  if (!read) {
    return RefuseWithoutRange();
  }
  return AnswerForDocument(params, [&read](const CDocument& document, const std::string&) {
    return CReply::Result(ListInlayHints(document, *read));
  });
}

CReply CLanguageServer::AnswerCodeAction(const CJson& params) {
  const CJson* range = FindMember(params, "range");
  const std::optional<CRange> read = range == nullptr ? std::nullopt : ReadRange(*range);
  if (!read) {
    return RefuseWithoutRange();
  }
  // Taken from params here because the lambda sees only the document and its URI.
  const bool quickFix = WantsQuickFix(params);
  return AnswerForDocument(params,
                           [&read, quickFix](const CDocument& document, const std::string& uri) {
                             return CReply::Result(ListCodeActions(document, uri, *read, quickFix));
                           });
}

CReply CLanguageServer::AnswerDocumentLink(const CJson& params) {
  return AnswerForDocument(params, [](const CDocument& document, const std::string&) {
    return CReply::Result(ListDocumentLinks(document));
  });
}

// Opening, changing and closing share one order: update m_documents first, then call Settle with
// the document's URI, path and disk identity. As notifications they get no reply, so input ignored
// here and in ChangeDocument is noted in the log.
void CLanguageServer::OpenDocument(const CJson& params, CServerOutput& output) {
  const CJson* textDocument = FindMember(params, "textDocument");
  const std::string* uri = ReadDocumentUri(params);
  const std::string* text = textDocument == nullptr ? nullptr : FindString(*textDocument, "text");
  if (uri == nullptr || text == nullptr) {
    output.m_strLog.push_back("didOpen without textDocument.uri and .text was ignored");
    return;
  }
  const std::string path = PathOfUri(*uri);
  const std::string identity = DiskIdentityOf(path);
  // emplace leaves an existing entry as it is, so without this erase a document opened again would
  // keep its old text.
  m_documents.erase(*uri);
  m_documents.emplace(
      *uri, COpenDocument{CDocument(*text, ReadVersion(*textDocument).value_or(0), nullptr),
                          ++m_nOpened,
                          path,
                          identity,
                          {}});
  Settle(*uri, path, identity, output);
}

void CLanguageServer::ChangeDocument(const CJson& params, CServerOutput& output) {
  const std::string* uri = ReadDocumentUri(params);
  // A missing URI is treated like an unknown one, so a single test covers both.
  const auto found = uri == nullptr ? m_documents.end() : m_documents.find(*uri);
  if (found == m_documents.end()) {
    output.m_strLog.push_back("didChange of a document that is not open was ignored");
    return;
  }
  // Every change is read before the document is touched; a malformed one leaves text and version
  // as they were.
  const std::optional<std::vector<CTextChange>> changes = ReadChanges(params);
  if (!changes) {
    output.m_strLog.push_back("didChange with a malformed change was ignored: " + *uri);
    return;
  }
  CDocument& document = found->second.m_document;
  // textDocument can be dereferenced because the URI was already read from inside it. Without a
  // version in the message the document keeps its present one.
  document.EditText(
      *changes, ReadVersion(*FindMember(params, "textDocument")).value_or(document.GetVersion()));
  Settle(*uri, found->second.m_strPath, found->second.m_strDiskIdentity, output);
}

void CLanguageServer::CloseDocument(const CJson& params, CServerOutput& output) {
  const std::string* uri = ReadDocumentUri(params);
  const auto found = uri == nullptr ? m_documents.end() : m_documents.find(*uri);
  if (found == m_documents.end()) {
    // Unlike a change, closing a document that is not open is passed over without a log line.
    return;
  }
  // Copied because erase destroys the entry they live in, and Settle needs them afterwards. The
  // URI belongs to params and outlives the erase.
  const std::string path = found->second.m_strPath;
  const std::string identity = found->second.m_strDiskIdentity;
  m_documents.erase(found);
  // Runs with the entry gone, so the closed text no longer counts and a program that includes the
  // file reads it from disk again.
  Settle(*uri, path, identity, output);
}

void CLanguageServer::Exit(const CJson&, CServerOutput& output) {
  // The same status as when the input ends without an exit notification.
  output.m_nExitStatus = EndOfInputStatus();
}

}  // namespace epromasm
