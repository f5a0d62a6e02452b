// The protocol's rules, through real framed messages: the lifecycle, the
// errors a client can provoke, and the documents' diagnostics as they change.
#include "lsp/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp_session.h"

namespace {

using namespace epromasm;
using test::At;
using test::CJson;
using test::CSession;
using test::CTranscript;
using test::Range;

const std::string URI = "file:///work/prog.asm";

// Gives 0 when there is no error member or no object at all, so a null response fails a comparison
// with an expected code instead of throwing in the lookup.
int ErrorCode(const CJson& response) {
  return response.is_object() && response.contains("error") ? response["error"]["code"].get<int>()
                                                            : 0;
}

TEST(CLanguageServer, RequestsBeforeInitializeAreRefusedAndNotificationsDropped) {
  // With `false` the session does not send initialize by itself, as a default session does; the
  // test sends its own as request 3.
  CSession session(false);
  session.Request(1, "textDocument/hover", At(URI, 0, 0));
  session.Request(2, "shutdown", nullptr);
  session.Open(URI, "\tfoo\n");  // before initialize: not opened
  // Initialize must still succeed here: the two refused requests and the dropped didOpen leave the
  // server in its starting state, and the refused shutdown must not count as one.
  session.Request(3, "initialize", {{"capabilities", CJson::object()}});
  session.Request(4, "textDocument/hover", At(URI, 0, 1));
  session.Shutdown(5);
  const CTranscript transcript = session.Run();
  EXPECT_EQ(ErrorCode(transcript.Response(1)), LSP_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(ErrorCode(transcript.Response(2)), LSP_ERROR_NOT_INITIALIZED);
  EXPECT_TRUE(transcript.Notifications("textDocument/publishDiagnostics").empty());
  // In the protocol 2 stands for incremental sync: the client may send ranges with their new text,
  // as the didChange tests below do.
  EXPECT_EQ(transcript.Response(3)["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  EXPECT_EQ(transcript.Response(4)["result"], nullptr);  // the document was never opened
  EXPECT_EQ(transcript.m_nExit, LSP_EXIT_CLEAN);
}

// Each message alone in a session between initialize and shutdown: what it
// is answered with, and the server answers the next request all the same.
TEST(CLanguageServer, MalformedMessagesAreAnsweredAndTheServerGoesOn) {
  // `m_nCode` decides whether a response is expected, since `CJson()` and `nullptr` are both null
  // JSON. An id that is a number or string comes back even when the rest is invalid, as with 4, 5
  // and 6; an object or `true` cannot be an id, so null is sent. The second initialize, id 8, is
  // refused because the session has already sent one. The 100 nested brackets are well-formed JSON
  // but go past LSP_MAX_NESTING, which gives an invalid request and not a parse error.
  const struct {
    std::string m_strBody;
    CJson m_id;  // the id of the error response; absent: no response at all
    int m_nCode;
  } cases[] = {
      {"not json", nullptr, LSP_ERROR_PARSE},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":", nullptr, LSP_ERROR_PARSE},
      {"", nullptr, LSP_ERROR_PARSE},
      {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/nope\"}", 3,
       LSP_ERROR_METHOD_NOT_FOUND},
      {"{\"jsonrpc\":\"2.0\",\"id\":\"s\",\"method\":\"$/nope\"}", "s", LSP_ERROR_METHOD_NOT_FOUND},
      {"{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/nope\"}", CJson(), 0},
      {"{\"jsonrpc\":\"2.0\",\"method\":\"$/cancelRequest\",\"params\":{\"id\":1}}", CJson(), 0},
      {"{\"jsonrpc\":\"2.0\",\"id\":7,\"result\":null}", CJson(), 0},  // a response
      {"[1,2]", nullptr, LSP_ERROR_INVALID_REQUEST},
      {"17", nullptr, LSP_ERROR_INVALID_REQUEST},
      {"{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}", nullptr,
       LSP_ERROR_INVALID_REQUEST},
      {"{\"jsonrpc\":\"2.0\",\"id\":true,\"method\":\"shutdown\"}", nullptr,
       LSP_ERROR_INVALID_REQUEST},
      {"{\"jsonrpc\":\"1.0\",\"id\":4,\"method\":\"shutdown\"}", 4, LSP_ERROR_INVALID_REQUEST},
      {"{\"id\":4,\"method\":\"shutdown\"}", 4, LSP_ERROR_INVALID_REQUEST},
      {"{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":7}", 5, LSP_ERROR_INVALID_REQUEST},
      {"{\"jsonrpc\":\"2.0\",\"id\":6}", 6, LSP_ERROR_INVALID_REQUEST},
      {"{\"jsonrpc\":\"2.0\",\"method\":[]}", nullptr, LSP_ERROR_INVALID_REQUEST},
      {"{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"initialize\"}", 8, LSP_ERROR_INVALID_REQUEST},
      {std::string(100, '[') + std::string(100, ']'), nullptr, LSP_ERROR_INVALID_REQUEST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_strBody);
    // A fresh session for each case keeps one message's effect on the server's state from reaching
    // the next case.
    CSession session;
    session.Raw(c.m_strBody);
    // Id 90 is used by no case, so this answer cannot be mistaken for the answer to the malformed
    // message.
    session.Request(90, "shutdown", nullptr);
    session.Notify("exit", nullptr);
    const CTranscript transcript = session.Run();
    // initialize's answer, then the error if there is one, then shutdown's.
    ASSERT_EQ(transcript.m_messages.size(), c.m_nCode == 0 ? 2u : 3u);
    if (c.m_nCode != 0) {
      const CJson& error = transcript.m_messages[1];
      EXPECT_EQ(error["id"], c.m_id);
      EXPECT_EQ(error["error"]["code"], c.m_nCode);
      EXPECT_TRUE(error["error"]["message"].is_string());
    }
    // Comparing the whole message also requires that the null result is written out and that no
    // error member stands beside it.
    EXPECT_EQ(transcript.m_messages.back(),
              CJson::parse(R"({"jsonrpc":"2.0","id":90,"result":null})"));
    EXPECT_EQ(transcript.m_nExit, LSP_EXIT_CLEAN);
  }
}

TEST(CLanguageServer, ParametersOfTheWrongTypeAreInvalidParams) {
  const CJson doc = {{"uri", URI}};
  // Each case breaks one thing: a line that is a string, negative or a fraction, a missing
  // position or range, a range without its end, or params that are no object. The method itself
  // exists in every case, so the expected error is about the parameters and not about an unknown
  // method.
  const struct {
    std::string m_strMethod;
    CJson m_params;
  } cases[] = {
      {"textDocument/hover",
       {{"textDocument", doc}, {"position", {{"line", "0"}, {"character", 0}}}}},
      {"textDocument/hover",
       {{"textDocument", doc}, {"position", {{"line", -1}, {"character", 0}}}}},
      {"textDocument/hover",
       {{"textDocument", doc}, {"position", {{"line", 0.5}, {"character", 0}}}}},
      {"textDocument/hover", {{"textDocument", doc}}},
      {"textDocument/hover", {{"textDocument", {{"uri", 5}}}, {"position", test::Position(0, 0)}}},
      {"textDocument/hover", CJson::array({1, 2})},
      {"textDocument/hover", "text"},
      {"textDocument/definition", {{"textDocument", "x"}, {"position", test::Position(0, 0)}}},
      {"textDocument/rename",
       {{"textDocument", doc}, {"position", test::Position(0, 0)}, {"newName", 5}}},
      {"textDocument/inlayHint", {{"textDocument", doc}}},
      {"textDocument/inlayHint",
       {{"textDocument", doc}, {"range", {{"start", test::Position(0, 0)}}}}},
      {"textDocument/codeAction", {{"textDocument", doc}, {"range", "all"}}},
      {"textDocument/semanticTokens/full", {{"textDocument", nullptr}}},
      {"textDocument/documentSymbol", CJson::object()},
  };
  CSession session;
  // The document is open, so a null result for an unknown document cannot take the place of the
  // parameter error.
  session.Open(URI, "L: jmp L\n");
  int64_t id = 1;
  for (const auto& c : cases) {
    session.Request(id++, c.m_strMethod, c.m_params);
  }
  // After the loop `id` is one past the last case, so this valid request has its own number.
  // Column 7 of `L: jmp L` is the operand, whose definition is the label at columns 0 to 1.
  session.Request(id, "textDocument/definition", At(URI, 0, 7));
  session.Shutdown(id + 1);
  const CTranscript transcript = session.Run();
  for (int64_t i = 1; i < id; ++i) {
    const CJson response = transcript.Response(i);
    EXPECT_EQ(ErrorCode(response), LSP_ERROR_INVALID_PARAMS) << response.dump();
  }
  EXPECT_EQ(transcript.Response(id)["result"]["range"], Range(0, 0, 0, 1));
}

TEST(CLanguageServer, MalformedNotificationsChangeNothing) {
  CSession session;
  session.Open(URI, "\tfoo\n");
  const CJson doc = {{"uri", URI}, {"version", 2}};
  // This names the document that is already open: a handler that stored it before checking `text`
  // would lose the first text.
  session.Notify("textDocument/didOpen", {{"textDocument", {{"uri", URI}, {"text", 5}}}});
  session.Notify("textDocument/didChange", {{"textDocument", doc}, {"contentChanges", "x"}});
  // The first change is well-formed and the second is not. The notification must be refused as a
  // whole; applying changes until one fails would leave the text as `clr`.
  session.Notify("textDocument/didChange",
                 {{"textDocument", doc},
                  {"contentChanges", {{{"text", "clr"}}, {{"range", "x"}, {"text", "y"}}}}});
  // A change to a document that was not opened must not create it, and so must not publish
  // diagnostics for it.
  session.Notify("textDocument/didChange", {{"textDocument", {{"uri", "file:///other.asm"}}},
                                            {"contentChanges", {{{"text", "clr"}}}}});
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", 5}}}});
  session.Notify("textDocument/didOpen", "x");
  // Column 2 is inside `foo`, which starts at column 1 after the tab; the hover shows which text
  // the server still holds.
  session.Request(1, "textDocument/hover", At(URI, 0, 2));
  session.Shutdown(2);
  const CTranscript transcript = session.Run();
  // Only the first didOpen published, and the text is still the first.
  EXPECT_EQ(transcript.Notifications("textDocument/publishDiagnostics").size(), 1u);
  EXPECT_EQ(transcript.Response(1)["result"]["contents"]["value"],
            "0000: error: Unknown Mnemonic: foo");
  EXPECT_NE(transcript.m_strErr.find("didChange with a malformed change was ignored"),
            std::string::npos);
  EXPECT_EQ(transcript.m_nExit, LSP_EXIT_CLEAN);
}

TEST(CLanguageServer, DiagnosticsArePublishedOnOpenEveryChangeAndClose) {
  CSession session;
  session.Open(URI, "start:\tfoo\n\tjmp start\n", 1);
  // `changes` is the whole contentChanges array, so each call below has one more pair of braces
  // around its single change object.
  const auto change = [&session](int64_t version, CJson changes) {
    session.Notify("textDocument/didChange",
                   {{"textDocument", {{"uri", URI}, {"version", version}}},
                    {"contentChanges", std::move(changes)}});
  };
  // In `start:\tfoo` the label and colon take columns 0 to 5 and the tab column 6, so `foo` is 7
  // to 10, with the end excluded.
  change(2, {{{"range", Range(0, 7, 0, 10)}, {"text", "nop"}}});   // the error mended
  // This range is into the text left by version 2. In `\tjmp start` the operand begins at column
  // 5, after the tab, `jmp` and a space, and ends at 10.
  change(3, {{{"range", Range(1, 5, 1, 10)}, {"text", "gone"}}});  // an undefined label
  change(4, {{{"text", "\tadd #0\n"}}});                           // the whole text
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", URI}}}});
  session.Request(1, "textDocument/hover", At(URI, 0, 2));
  session.Shutdown(2);
  const CTranscript transcript = session.Run();
  const std::vector<CJson> published = transcript.Notifications("textDocument/publishDiagnostics");
  // One for the open, one for each of the three changes and one for the close.
  ASSERT_EQ(published.size(), 5u);
  // Writes a notification as `version: line/severity message`, with -1 for an absent version and
  // the message cut to 21 characters. In the protocol severity 1 is an error and 2 a warning, so
  // `4: 0/2 ...` is a warning on the first line of version 4.
  const auto summary = [](const CJson& message) {
    std::string text = std::to_string(message["params"].value("version", -1)) + ":";
    for (const CJson& diagnostic : message["params"]["diagnostics"]) {
      text += " " + std::to_string(diagnostic["range"]["start"]["line"].get<int>()) + "/" +
              std::to_string(diagnostic["severity"].get<int>()) + " " +
              diagnostic["message"].get<std::string>().substr(0, 21);
    }
    return text;
  };
  EXPECT_EQ(summary(published[0]), "1: 0/1 Unknown Mnemonic: foo");
  EXPECT_EQ(summary(published[1]), "2:");
  EXPECT_EQ(summary(published[2]), "3: 1/1 Undefined label: gone");
  EXPECT_EQ(summary(published[3]), "4: 0/2 The Immediate argumen");
  EXPECT_EQ(summary(published[4]), "-1:");  // closed: cleared
  EXPECT_EQ(published[4]["params"]["uri"], URI);
  EXPECT_EQ(transcript.Response(1)["result"], nullptr);
}

TEST(CLanguageServer, AfterShutdownOnlyExitIsLeft) {
  CSession session;
  session.Open(URI, "\tnop\n");
  session.Request(1, "shutdown", nullptr);
  session.Request(2, "textDocument/hover", At(URI, 0, 1));
  // Had this been handled, the close would have published an empty list; the count of 1 below
  // shows that it was dropped.
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", URI}}}});
  session.Notify("exit", nullptr);
  session.Request(3, "textDocument/hover", At(URI, 0, 1));  // never read
  const CTranscript transcript = session.Run();
  EXPECT_EQ(transcript.Response(1)["result"], nullptr);
  EXPECT_EQ(ErrorCode(transcript.Response(2)), LSP_ERROR_INVALID_REQUEST);
  EXPECT_EQ(transcript.Notifications("textDocument/publishDiagnostics").size(), 1u);
  // Null stands for no response: the server ended at exit, before this request.
  EXPECT_EQ(transcript.Response(3), nullptr);
  EXPECT_EQ(transcript.m_nExit, LSP_EXIT_CLEAN);
}

TEST(MeasureNesting, CountsBracketsOutsideStrings) {
  EXPECT_EQ(MeasureNesting("{}", 64), 1u);
  // The depth goes 1 at the outer brace, 2 and 3 at the two brackets, back to 2 after `[1]`, then
  // 3 and 4 for the inner object and its array. The result is the peak, not the number of
  // brackets.
  EXPECT_EQ(MeasureNesting("{\"a\":[[1],{\"b\":[]}]}", 64), 4u);
  // The escaped quote in the middle does not end the string, so the brackets after it are skipped
  // too.
  EXPECT_EQ(MeasureNesting("\"[[[\\\"[[\"", 64), 0u);
  // Unmatched closing brackets must not take the depth below 0, or the last bracket would not
  // count as 1.
  EXPECT_EQ(MeasureNesting("]]][", 64), 1u);
  // One more than the limit is enough to tell that the text is too deep, without counting all
  // 1000.
  EXPECT_EQ(MeasureNesting(std::string(1000, '['), 64), 65u);  // stops past the limit
}

}  // namespace
