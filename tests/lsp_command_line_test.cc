// The language server and the command line on the same sources: every
// console diagnostic is published, at its line and column, with its
// severity and in its words, and every listing row's address and code bytes
// are the inlay hint of its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "assembly/analysis.h"
#include "assembly/diagnostics.h"
#include "driver/console_diagnostics.h"
#include "lsp/positions.h"
#include "lsp_session.h"
#include "test_util.h"

namespace {

using test::CJson;

std::vector<std::string> Sources() {
  std::vector<std::string> sources;
  for (const char* folder : {"/tests/e2e", "/examples"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(EPROMASM_SOURCE_DIR) + folder)) {
      if (entry.path().extension() == ".asm") {
        sources.push_back(entry.path().string());
      }
    }
  }
  return sources;
}

// "LINE:COLUMN: SEVERITY: TEXT" of each console diagnostic (standard error,
// in the compilers' form: the column a 1-based byte column).
std::vector<std::string> ConsoleDiagnostics(const std::string& console, const std::string& path) {
  std::vector<std::string> found;
  const std::string quoted =
      std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  const std::regex row("^" + quoted + R"(:([0-9]+:[0-9]+: (error|warning): .*)$)");
  for (const std::string& line : test::SplitLines(console)) {
    std::smatch match;
    if (std::regex_match(line, match, row)) {
      found.push_back(match[1].str());
    }
  }
  return found;
}

// The same of each published diagnostic, its UTF-16 start taken back to bytes.
std::vector<std::string> PublishedDiagnostics(const CJson& published, const std::string& text) {
  const std::vector<std::string> lines = test::SplitLines(text);
  std::vector<std::string> found;
  for (const CJson& diagnostic : published["params"]["diagnostics"]) {
    const auto line = diagnostic["range"]["start"]["line"].get<size_t>();
    const size_t column =
        epromasm::FindByteColumn(line < lines.size() ? lines[line] : "",
                                 diagnostic["range"]["start"]["character"].get<uint32_t>());
    found.push_back(std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " +
                    (diagnostic["severity"] == 1 ? "error: " : "warning: ") +
                    epromasm::EscapeControls(diagnostic["message"].get<std::string>()));
  }
  return found;
}

// The listing's rows in order, each as "ADDRESS:" and its code bytes. A row
// whose bytes did not land well has their messages between its address and
// its code field; a .BYTE line's further bytes follow in rows of their own,
// with an address and code but no text.
std::vector<std::string> ListingRows(const std::string& listing) {
  const std::vector<std::string> lines = test::SplitLines(listing);
  const std::regex address("^([0-9a-f]{4,8}): (.*)$");
  std::vector<std::string> rows;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    if (!std::regex_match(lines[i], match, address)) {
      continue;
    }
    std::string rest = match[2].str();
    while (rest.starts_with(" *** ") && i + 1 < lines.size()) {
      rest = lines[++i];
    }
    std::string code = rest.substr(0, 6);
    code.erase(code.find_last_not_of(' ') + 1);
    if (!code.empty() && rest.size() <= 6 && !rows.empty()) {
      rows.back() += " " + code;
    } else {
      rows.push_back(match[1].str() + ":" + (code.empty() ? "" : " " + code));
    }
  }
  return rows;
}

TEST(LanguageServerAndCommandLine, SameDiagnosticsAddressesAndBytes) {
  size_t hintsCompared = 0;
  size_t diagnosticsCompared = 0;
  for (const std::string& path : Sources()) {
    SCOPED_TRACE(path);
    const std::string text = test::ReadFile(path);
    const test::CTempDir dir;
    const test::CAssembly assembly = test::Assemble(dir, text, "prog.asm");

    const std::string uri = "file://" + path;
    test::CSession session;
    session.Open(uri, text);
    session.Request(1, "textDocument/inlayHint",
                    {{"textDocument", {{"uri", uri}}}, {"range", test::Range(0, 0, 100000, 0)}});
    session.Shutdown(2);
    const test::CTranscript transcript = session.Run();
    ASSERT_EQ(transcript.Notifications("textDocument/publishDiagnostics").size(), 1u);

    const std::vector<std::string> console =
        ConsoleDiagnostics(assembly.m_run.m_strErr, assembly.m_strSource);
    EXPECT_EQ(
        PublishedDiagnostics(transcript.Notifications("textDocument/publishDiagnostics")[0], text),
        console);
    diagnosticsCompared += console.size();

    const epromasm::CAnalysis analysis = epromasm::Analyse(text);
    if (analysis.IsEmpty()) {
      continue;  // the command line ends early and lists no row
    }
    const std::vector<std::string> rows = ListingRows(assembly.m_strListing);
    ASSERT_EQ(rows.size(), analysis.m_lines.GetSize());
    std::map<int, std::string> hints;
    const CJson response = transcript.Response(1);
    for (const CJson& hint : response["result"]) {
      hints[hint["position"]["line"].get<int>()] = hint["label"].get<std::string>();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const int line = analysis.m_lines.ElementAt(i).GetSourceLine() - 1;
      const auto hint = hints.find(line);
      if (hint != hints.end()) {
        EXPECT_EQ(hint->second, rows[i]) << "line " << line + 1;
        ++hintsCompared;
      } else {
        EXPECT_TRUE(analysis.m_lines.GetCode(i).empty())
            << "code without a hint, line " << line + 1;
      }
    }
  }
  EXPECT_GT(hintsCompared, 50u);
  EXPECT_GT(diagnosticsCompared, 20u);
}

}  // namespace
