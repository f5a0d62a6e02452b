// A program of several files through the server: a main file in a folder,
// a library beside it in lib/ and a file found through an include folder,
// on disk in a fresh folder; each open or not. Diagnostics, definitions,
// references, renames, links and hovers reach across the files.
#include "lsp/program_analysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lsp/disk_files.h"
#include "lsp/dispatch.h"
#include "lsp_session.h"
#include "source/disk_file.h"
#include "test_util.h"

namespace {

using namespace epromasm;
using test::At;
using test::CJson;
using test::CSession;
using test::CTranscript;
using test::Range;

const char* const MAIN =
    "start:  ldj io_init\n"              // 0
    "        .INCLUDE \"lib/io.asm\"\n"  // 1
    "        .INCLUDE \"ports.asm\"\n"   // 2
    "        jmp start\n";               // 3
const char* const IO =
    "io_init: nop\n"           // 0
    "        bad\n"            // 1: an error
    "        jmp start\n"      // 2: a label of the main file
    "        worse\n"          // 3: another
    "T: .BYTE 1,io_init,7\n";  // 4
const char* const PORTS = "PORT: .EQU 3\n";

// Every test gets its own folder with the three files already on disk. Opening a document sends
// its text separately, so a test can let the open text and the disk differ.
class CProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = m_dir.Path().string();
    std::filesystem::create_directory(m_folder + "/lib");
    std::filesystem::create_directory(m_folder + "/inc");
    Write("main.asm", MAIN);
    Write("lib/io.asm", IO);
    Write("inc/ports.asm", PORTS);
    m_strMain = UriOfPath(m_folder + "/main.asm");
    m_strIo = UriOfPath(m_folder + "/lib/io.asm");
    m_strPorts = UriOfPath(m_folder + "/inc/ports.asm");
  }
  void Write(const std::string& name, const std::string& text) const {
    test::WriteFile(m_dir.File(name), text);
  }

  // A session whose include folder is inc/, named in initialize.
  CSession Start() const {
    // The handshake is sent by hand because initialize has to carry the include folder. It uses id
    // 0, so the tests number their own requests from 1 and shut down with 9.
    CSession session(false);
    session.Request(0, "initialize",
                    {{"capabilities", CJson::object()},
                     {"initializationOptions", {{"includeDirs", {m_folder + "/inc"}}}}});
    session.Notify("initialized", CJson::object());
    return session;
  }

  test::CTempDir m_dir;
  std::string m_folder;
  std::string m_strMain;
  std::string m_strIo;
  std::string m_strPorts;
};

// Compared as whole JSON values, so an extra or missing member in a published diagnostic fails the
// test too.
CJson Diagnostic(CJson range, int severity, const std::string& text) {
  return {{"range", std::move(range)},
          {"severity", severity},
          {"source", "epromasm"},
          {"message", text}};
}

CJson Location(const std::string& uri, uint32_t line, uint32_t start, uint32_t end) {
  return {{"uri", uri}, {"range", Range(line, start, line, end)}};
}

// The diagnostics of each publication for one URI, in order.
std::vector<CJson> Published(const CTranscript& transcript, const std::string& uri) {
  // Each entry is one publication's whole array, so the size counts publications, and an empty
  // array stands for a publication that clears the file.
  std::vector<CJson> found;
  for (const CJson& message : transcript.Notifications("textDocument/publishDiagnostics")) {
    if (message["params"]["uri"] == uri) {
      found.push_back(message["params"]["diagnostics"]);
    }
  }
  return found;
}

// Follows an error through four steps: the main file opened, the library opened, changed and
// closed. While the library is closed its errors are summed up on the main file's .INCLUDE line;
// while it is open they stand on its own lines.
TEST_F(CProgramFolder, AnIncludedFilesErrorsShowOnItsLinesOrOnTheIncludeLine) {
  CSession session = Start();
  session.Open(m_strMain, MAIN);
  session.Open(m_strIo, IO);
  // The first error fixed, unsaved: the disk still holds it.
  session.Notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", m_strIo}, {"version", 2}}},
       {"contentChanges", CJson::array({{{"range", Range(1, 8, 1, 11)}, {"text", "nop"}}})}});
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", m_strIo}}}});
  session.Shutdown(9);
  const CTranscript transcript = session.Run();

  const CJson summary =
      Diagnostic(Range(1, 17, 1, 29), 1, "In lib/io.asm:2: Unknown Mnemonic: bad (and 1 more)");
  const std::vector<CJson> main = Published(transcript, m_strMain);
  // One publication for each of the four steps. ASSERT stops the test here, since the indexing
  // below would run past a shorter vector.
  ASSERT_EQ(main.size(), 4u);
  EXPECT_EQ(main[0], CJson::array({summary})) << "opened alone";
  EXPECT_EQ(main[1], CJson::array()) << "the library open: its errors are its own";
  EXPECT_EQ(main[2], CJson::array()) << "the library changed";
  EXPECT_EQ(main[3], CJson::array({summary})) << "the library closed: read from disk again";

  // Its labels are the main file's: start is known.
  const std::vector<CJson> io = Published(transcript, m_strIo);
  // Opened, changed and closed; the main file opened alone publishes nothing under this URI. The
  // change puts nop over bad, three characters for three, so worse keeps its place.
  ASSERT_EQ(io.size(), 3u);
  EXPECT_EQ(io[0], CJson::array({Diagnostic(Range(1, 8, 1, 11), 1, "Unknown Mnemonic: bad"),
                                 Diagnostic(Range(3, 8, 3, 13), 1, "Unknown Mnemonic: worse")}));
  EXPECT_EQ(io[1], CJson::array({Diagnostic(Range(3, 8, 3, 13), 1, "Unknown Mnemonic: worse")}));
  // Closing sends an empty list, so the client drops what it still shows for the file.
  EXPECT_EQ(io[2], CJson::array());
}

TEST_F(CProgramFolder, AFileOpenedBeforeTheOneThatIncludesItJoinsIt) {
  CSession session = Start();
  session.Open(m_strIo, IO);  // alone: start is not defined
  session.Open(m_strMain, MAIN);
  session.Shutdown(9);
  const CTranscript transcript = session.Run();
  const std::vector<CJson> io = Published(transcript, m_strIo);
  ASSERT_EQ(io.size(), 2u);
  // Alone the library has three errors: bad, worse and the undefined start. Once the main file is
  // open, start is defined there and two remain, without any edit to the library.
  EXPECT_EQ(io[0].size(), 3u);
  EXPECT_EQ(io[1].size(), 2u) << io[1].dump();
}

TEST_F(CProgramFolder, DefinitionsAndReferencesReachIntoFilesOpenOrNot) {
  CSession session = Start();
  session.Open(m_strMain, MAIN);
  // Column 13 lies inside io_init, whose definition is in a file known only from disk at this
  // point.
  session.Request(1, "textDocument/definition", At(m_strMain, 0, 13));
  CJson references = At(m_strMain, 0, 13);
  references["context"] = {{"includeDeclaration", true}};
  session.Request(2, "textDocument/references", references);
  session.Open(m_strIo, IO);
  // The other direction: start, used in the library, is defined in the main file.
  session.Request(3, "textDocument/definition", At(m_strIo, 2, 13));
  session.Request(4, "textDocument/hover", At(m_strIo, 2, 13));
  session.Shutdown(9);
  const CTranscript transcript = session.Run();
  EXPECT_EQ(transcript.Response(1)["result"], Location(m_strIo, 0, 0, 7));
  // The array is compared in order: the main file's use first, then the library's definition and
  // its use.
  EXPECT_EQ(transcript.Response(2)["result"],
            CJson::array({Location(m_strMain, 0, 12, 19), Location(m_strIo, 0, 0, 7),
                          Location(m_strIo, 4, 11, 18)}));
  EXPECT_EQ(transcript.Response(3)["result"], Location(m_strMain, 0, 0, 5));
  // 13 is the length of the expected prefix, so whatever the hover shows after the address is not
  // tested.
  EXPECT_EQ(transcript.Response(4)["result"]["contents"]["value"].get<std::string>().substr(0, 13),
            "start: 000000");
}

// The library is never opened here, yet its edits are part of the answer and its encoding is
// checked.
TEST_F(CProgramFolder, ARenameEditsEveryFileAndIsCheckedAcrossThem) {
  CSession session = Start();
  session.Open(m_strMain, MAIN);
  CJson rename = At(m_strMain, 0, 13);
  rename["newName"] = "io_start";
  session.Request(1, "textDocument/rename", rename);
  rename["newName"] = "K,1";  // two items in the library's .BYTE line
  session.Request(2, "textDocument/rename", rename);
  session.Shutdown(9);
  const CTranscript transcript = session.Run();
  const auto edit = [](uint32_t line, uint32_t start, uint32_t end) {
    return CJson{{"range", Range(line, start, line, end)}, {"newText", "io_start"}};
  };
  EXPECT_EQ(transcript.Response(1)["result"],
            CJson({{"changes",
                    {{m_strMain, CJson::array({edit(0, 12, 19)})},
                     {m_strIo, CJson::array({edit(0, 0, 7), edit(4, 11, 18)})}}}}));
  EXPECT_EQ(transcript.Response(2)["error"]["message"],
            "K,1 would change how line 5 of " + m_folder + "/lib/io.asm is encoded");
}

TEST_F(CProgramFolder, EachQuotedNameLinksToTheFileFoundAndItsHoverShowsThePath) {
  CSession session = Start();
  // The third .INCLUDE names a file that does not exist, so the expected list has two links and
  // not three.
  session.Open(m_strMain, MAIN + std::string("        .INCLUDE \"gone.asm\"\n"));
  session.Request(1, "textDocument/documentLink", {{"textDocument", {{"uri", m_strMain}}}});
  session.Request(2, "textDocument/hover", At(m_strMain, 2, 20));
  session.Shutdown(9);
  const CTranscript transcript = session.Run();
  EXPECT_EQ(transcript.Response(1)["result"],
            CJson::array({{{"range", Range(1, 17, 1, 29)},
                           {"target", m_strIo},
                           {"tooltip", m_folder + "/lib/io.asm"}},
                          {{"range", Range(2, 17, 2, 28)},
                           {"target", m_strPorts},
                           {"tooltip", m_folder + "/inc/ports.asm"}}}));
  // At 7: ldj's two bytes, nop's one, jmp's page form to 0 and the three
  // bytes of .BYTE before it.
  EXPECT_EQ(transcript.Response(2)["result"]["contents"]["value"],
            "0007:\n" + m_folder + "/inc/ports.asm");
}

// The file has one visit for each .INCLUDE, so its label is met twice at the same place; the
// answer must list that place once.
TEST_F(CProgramFolder, AFileIncludedTwiceShowsEachNameOnce) {
  Write("twice.asm", "\t.INCLUDE \"inc/ports.asm\"\n\t.INCLUDE \"inc/ports.asm\"\n");
  CSession session = Start();
  const std::string twice = UriOfPath(m_folder + "/twice.asm");
  session.Open(twice, "\t.INCLUDE \"inc/ports.asm\"\n\t.INCLUDE \"inc/ports.asm\"\n");
  // Opened second, so that it joins the program of twice.asm instead of being analysed alone.
  session.Open(m_strPorts, PORTS);
  CJson references = At(m_strPorts, 0, 1);
  references["context"] = {{"includeDeclaration", true}};
  session.Request(1, "textDocument/references", references);
  session.Shutdown(9);
  const CTranscript transcript = session.Run();
  EXPECT_EQ(transcript.Response(1)["result"], CJson::array({Location(m_strPorts, 0, 0, 4)}));
  // Defined twice: the second visit's message once, on its own line.
  const std::vector<CJson> ports = Published(transcript, m_strPorts);
  // Opening twice.asm published nothing under this URI; the one publication comes from opening the
  // file itself.
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].size(), 1u) << ports[0].dump();
}

// The command line's folders (-I) are looked in as initialize's are.
TEST_F(CProgramFolder, TheServersIncludeFoldersFindAName) {
  // Drives the server directly, without a session, because the folder goes to the constructor and
  // initialize names none.
  CLanguageServer server({m_folder + "/inc"});
  server.Handle(CJson{{"jsonrpc", "2.0"},
                      {"id", 0},
                      {"method", "initialize"},
                      {"params", {{"capabilities", CJson::object()}}}}
                    .dump());
  const std::string text = "\t.INCLUDE \"ports.asm\"\n\t.INCLUDE \"gone.asm\"\n";
  const CServerOutput output = server.Handle(
      CJson{{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params", {{"textDocument", {{"uri", m_strMain}, {"version", 1}, {"text", text}}}}}}
          .dump());
  // One message answers the open. Its only diagnostic is for gone.asm, which shows that ports.asm
  // was found in inc/.
  ASSERT_EQ(output.m_strMessages.size(), 1u);
  const CJson published = CJson::parse(output.m_strMessages[0]);
  EXPECT_EQ(
      published["params"]["diagnostics"],
      CJson::array({Diagnostic(Range(1, 10, 1, 20), 1,
                               "Couldn't open the file \"gone.asm\": No such file or directory")}));
}

TEST(ReadDiskFile, TheBytesAndAnIdentityOrTheReason) {
  const test::CTempDir dir;
  const std::string folder = dir.Path().string();
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // after "a".
  test::WriteFile(dir.File("f.bin"), std::string("a\0b", 3));
  const CFileContents read = ReadDiskFile(folder + "/f.bin");
  EXPECT_EQ(read.m_nError, 0);
  EXPECT_EQ(read.m_strBytes, std::string("a\0b", 3));
  EXPECT_FALSE(read.m_strIdentity.empty());
  // Two spellings of one path must give the same identity, since that is how a file is recognised.
  EXPECT_EQ(ReadDiskFile(folder + "/./f.bin").m_strIdentity, read.m_strIdentity);
  EXPECT_EQ(DiskIdentityOf(folder + "/f.bin"), read.m_strIdentity);
  // A folder, a missing name and a file used as a folder each keep their own error code.
  EXPECT_EQ(ReadDiskFile(folder).m_nError, EISDIR);
  EXPECT_EQ(ReadDiskFile(folder + "/none").m_nError, ENOENT);
  EXPECT_EQ(ReadDiskFile(folder + "/f.bin/x").m_nError, ENOTDIR);
}

TEST(PathOfUri, FileUrisBothWays) {
  EXPECT_EQ(PathOfUri("file:///a%20b/c%25.asm"), "/a b/c%.asm");
  EXPECT_EQ(PathOfUri("file://localhost/x.asm"), "/x.asm");
  // Another host, like another scheme, gives an empty path and not an error.
  EXPECT_EQ(PathOfUri("file://host/x.asm"), "");
  EXPECT_EQ(PathOfUri("untitled:Untitled-1"), "");
  EXPECT_EQ(UriOfPath("/a b/c%.asm"), "file:///a%20b/c%25.asm");
  // The round trip covers bytes outside ASCII and '#', which would begin a fragment if it stood
  // unescaped in a URI.
  EXPECT_EQ(PathOfUri(UriOfPath("/d\xc3\xa9j\xc3\xa0/#1.asm")), "/d\xc3\xa9j\xc3\xa0/#1.asm");
  // A relative path still gives a URI with an absolute path.
  EXPECT_TRUE(UriOfPath("rel.asm").starts_with("file:///"));
}

}  // namespace
