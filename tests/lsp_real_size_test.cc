// The language server on documents of the sizes it meets: the benchmark's real-sized program
// and documents of hundreds to a hundred thousand labels, past the blocks of 256 entries the
// label table is stored in. Every request the server offers is asked, and asked again after a
// change (but on the largest, whose every round costs seconds under the sanitizers), and each
// answer is counted against what the document was built to hold: the counts come from how its
// lines were written, never from the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "../bench/gen_program.h"
#include "lsp/dispatch.h"
#include "lsp_session.h"

namespace {

using test::At;
using test::CJson;
using test::CSession;
using test::CTranscript;

const std::string URI = "file:///size/prog.asm";
constexpr std::string_view NEW_NAME = "Renamed";

// A document and what its lines hold. Every label is defined once, every name it uses is
// defined and every mnemonic is valid, so that each count stays what it is whatever the
// server marks for an unknown mnemonic or an undefined name.
struct CBuiltDocument {
  std::string m_strText;
  std::vector<std::string> m_lines;
  std::vector<std::string> m_names;      // the labels, in the order they are defined
  size_t m_nUses = 0;                    // names in arguments, all of them labels of the document
  size_t m_nTokens = 0;                  // semantic tokens
  std::vector<uint32_t> m_codeLines;     // lines that assemble to code: one inlay hint each
  std::vector<uint32_t> m_warningLines;  // "add #0": a warning and its quick fix each
  // The label used most, where it is defined, how often and where one use of it stands.
  std::string m_strHot;
  uint32_t m_nHotLine = 0;
  size_t m_nHotUses = 0;
  uint32_t m_nUseLine = 0;
  uint32_t m_nUseColumn = 0;
  // An ldj line's operand, where every label is offered.
  uint32_t m_nOperandLine = 0;
  uint32_t m_nOperandColumn = 0;

  uint32_t LineCount() const { return static_cast<uint32_t>(m_lines.size()); }
  void Add(std::string line, size_t tokens, bool code) {
    const uint32_t number = LineCount();
    if (code) {
      m_codeLines.push_back(number);
    }
    m_nTokens += tokens;
    m_strText += line + "\n";
    m_lines.push_back(std::move(line));
  }
};

// Labels L0, L1, ...: one of each `every` is a code label followed by an ldj of L0 (a tenth
// of them also by "add #0", a warning), the next one labels a .BYTE line that holds L0, and
// the others are .EQU names. L0, the first code label, is the one used most.
CBuiltDocument BuildLabelDocument(size_t labels, size_t every) {
  CBuiltDocument built;
  built.m_strHot = "L0";
  for (size_t i = 0; i < labels; ++i) {
    const std::string name = "L" + std::to_string(i);
    built.m_names.push_back(name);
    if (i % every == 0) {
      built.Add(name + ":\tnop\t; a code label", 3, true);  // label, mnemonic, comment
      built.m_nUseLine = built.LineCount();
      built.m_nUseColumn = 5;
      built.Add("\tldj\tL0", 2, true);
      if ((i / every) % 10 == 0) {
        built.m_warningLines.push_back(built.LineCount());
        built.Add("\tadd\t#0", 2, true);
      }
      ++built.m_nHotUses;
    } else if (i % every == 1) {
      built.Add(name + ":\t.BYTE\t7,L0", 4, true);  // label, directive, two items
      ++built.m_nHotUses;
    } else {
      built.Add(name + ":\t.EQU\t" + std::to_string(i), 3, false);
    }
  }
  built.m_nUses = built.m_nHotUses;
  built.m_nHotLine = 0;
  built.m_nOperandLine = 1;
  built.m_nOperandColumn = 5;
  return built;
}

std::vector<std::string> SplitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = line.find(separator, start)) != std::string::npos; start = end + 1) {
    fields.push_back(line.substr(start, end - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The benchmark's program, read back by the shape gen_program writes: comment lines; a
// directive and its value; code lines of tab-separated fields, "[label:]", the mnemonic, an
// argument and a comment, where each argument but the indirect mark [i] is a number or a
// label's name.
CBuiltDocument ReadGeneratedProgram(const std::string& text) {
  CBuiltDocument built;
  std::map<std::string, size_t> uses;
  std::vector<std::string> usedInOrder;
  std::map<std::string, std::pair<uint32_t, uint32_t>> firstUse;
  std::map<std::string, uint32_t> definedOn;
  for (const std::string& line : SplitFields(text.substr(0, text.size() - 1), '\n')) {
    if (line.empty()) {
      built.Add(line, 0, false);
    } else if (line[0] == ';') {
      built.Add(line, 1, false);
    } else if (line.starts_with("\t.")) {
      built.Add(line, 2, false);  // .SIZE or .ORG and a number
    } else {
      const std::vector<std::string> fields = SplitFields(line, '\t');
      size_t tokens = 1;  // the mnemonic
      if (!fields[0].empty()) {
        const std::string name = fields[0].substr(0, fields[0].size() - 1);
        built.m_names.push_back(name);
        definedOn[name] = built.LineCount();
        ++tokens;
      }
      for (size_t field = 2; field < fields.size(); ++field) {
        if (fields[field] != "[i]") {
          ++tokens;
        }
      }
      const auto operand = static_cast<uint32_t>(fields[0].size() + 1 + fields[1].size() + 1);
      if (fields[1] == "ldj" && fields.size() > 2) {
        const bool marked = fields[2].starts_with('#');
        const std::string name = marked ? fields[2].substr(1) : fields[2];
        if (uses[name]++ == 0) {
          usedInOrder.push_back(name);
          firstUse[name] = {built.LineCount(), operand + (marked ? 1 : 0)};
        }
        ++built.m_nUses;
        if (built.m_nOperandLine == 0) {
          built.m_nOperandLine = built.LineCount();
          built.m_nOperandColumn = operand;
        }
      }
      built.Add(line, tokens, true);
    }
  }
  for (const std::string& name : usedInOrder) {
    if (uses[name] > built.m_nHotUses) {
      built.m_strHot = name;
      built.m_nHotUses = uses[name];
    }
  }
  built.m_nHotLine = definedOn.at(built.m_strHot);
  std::tie(built.m_nUseLine, built.m_nUseColumn) = firstUse.at(built.m_strHot);
  return built;
}

// The bytes a range covers; its characters are bytes, the documents being ASCII.
std::string TextAt(const CBuiltDocument& built, const CJson& range, uint32_t shift) {
  const auto line = range.at("start").at("line").get<uint32_t>();
  const auto start = range.at("start").at("character").get<size_t>();
  const auto end = range.at("end").at("character").get<size_t>();
  if (line < shift || line - shift >= built.LineCount() || range.at("end").at("line") != line ||
      end < start || start > built.m_lines[line - shift].size()) {
    return "<not a range in a line: " + range.dump() + ">";
  }
  return built.m_lines[line - shift].substr(start, end - start);
}

// The requests; a request's id is its slot plus the round's base.
enum ERequest : int64_t {
  REQUEST_HOVER,
  REQUEST_DEFINITION,
  REQUEST_REFERENCES,
  REQUEST_REFERENCES_WITHOUT_DECLARATION,
  REQUEST_PREPARE_RENAME,
  REQUEST_RENAME,
  REQUEST_SYMBOLS,
  REQUEST_COMPLETION,
  REQUEST_TOKENS,
  REQUEST_INLAY_HINTS,
  REQUEST_CODE_ACTIONS,
  REQUEST_DOCUMENT_LINKS,
};
// The capabilities whose requests are asked above.
const std::set<std::string> ASKED_CAPABILITIES = {
    "hoverProvider",          "definitionProvider",   "referencesProvider",     "renameProvider",
    "documentSymbolProvider", "completionProvider",   "semanticTokensProvider", "inlayHintProvider",
    "codeActionProvider",     "documentLinkProvider",
};

// Every request, on the document's lines moved down by `shift`.
void AskEveryRequest(CSession& session, const CBuiltDocument& built, int64_t base, uint32_t shift) {
  const uint32_t hot = built.m_nHotLine + shift;
  const uint32_t use = built.m_nUseLine + shift;
  const CJson document = {{"uri", URI}};
  const CJson whole = test::Range(0, 0, built.LineCount() + shift, 0);
  CJson references = At(URI, hot, 0);
  references["context"] = {{"includeDeclaration", true}};
  CJson withoutDeclaration = At(URI, use, built.m_nUseColumn);
  withoutDeclaration["context"] = {{"includeDeclaration", false}};
  CJson rename = At(URI, use, built.m_nUseColumn + 1);
  rename["newName"] = NEW_NAME;
  session.Request(base + REQUEST_HOVER, "textDocument/hover", At(URI, hot, 1));
  session.Request(base + REQUEST_DEFINITION, "textDocument/definition",
                  At(URI, use, built.m_nUseColumn));
  session.Request(base + REQUEST_REFERENCES, "textDocument/references", references);
  session.Request(base + REQUEST_REFERENCES_WITHOUT_DECLARATION, "textDocument/references",
                  withoutDeclaration);
  session.Request(base + REQUEST_PREPARE_RENAME, "textDocument/prepareRename", At(URI, hot, 0));
  session.Request(base + REQUEST_RENAME, "textDocument/rename", rename);
  session.Request(base + REQUEST_SYMBOLS, "textDocument/documentSymbol",
                  {{"textDocument", document}});
  session.Request(base + REQUEST_COMPLETION, "textDocument/completion",
                  At(URI, built.m_nOperandLine + shift, built.m_nOperandColumn));
  session.Request(base + REQUEST_TOKENS, "textDocument/semanticTokens/full",
                  {{"textDocument", document}});
  session.Request(base + REQUEST_INLAY_HINTS, "textDocument/inlayHint",
                  {{"textDocument", document}, {"range", whole}});
  session.Request(base + REQUEST_CODE_ACTIONS, "textDocument/codeAction",
                  {{"textDocument", document},
                   {"range", whole},
                   {"context", {{"diagnostics", CJson::array()}}}});
  session.Request(base + REQUEST_DOCUMENT_LINKS, "textDocument/documentLink",
                  {{"textDocument", document}});
}

// The result of the one answer with that id; null when there is none, more than one, or an
// error. Answers run to megabytes: they are looked at where they are, never copied.
const CJson& ResultOf(const CTranscript& transcript, int64_t id) {
  static const CJson NONE;
  const CJson* result = &NONE;
  size_t answers = 0;
  for (const CJson& message : transcript.m_messages) {
    if (message.is_object() && message.contains("id") && message.at("id") == id) {
      ++answers;
      result = message.contains("result") ? &message.at("result") : &NONE;
    }
  }
  EXPECT_EQ(answers, 1u) << "answers to id " << id;
  EXPECT_NE(result, &NONE) << "no result for id " << id;
  return answers == 1 ? *result : NONE;
}

// Each location's or edit's range holds the name.
size_t CountRangesOf(const CBuiltDocument& built, const CJson& items, const std::string& name,
                     uint32_t shift) {
  size_t count = 0;
  for (const CJson& item : items) {
    if (TextAt(built, item.at("range"), shift) == name) {
      ++count;
    }
  }
  return count;
}

// The answers of one round, counted. `extraTokens` are those of the lines put above.
void CheckEveryAnswer(const CTranscript& transcript, const CBuiltDocument& built, int64_t base,
                      uint32_t shift, size_t extraTokens) {
  const size_t uses = built.m_nHotUses;
  const std::unordered_set<std::string_view> names(built.m_names.begin(), built.m_names.end());
  ASSERT_EQ(names.size(), built.m_names.size()) << "a label defined twice";

  // The label's line, then one line per use.
  const CJson& hover = ResultOf(transcript, base + REQUEST_HOVER);
  ASSERT_TRUE(hover.is_object());
  const std::string& hoverText = hover.at("contents").at("value").get_ref<const std::string&>();
  EXPECT_EQ(static_cast<size_t>(std::count(hoverText.begin(), hoverText.end(), '\n')), uses);
  EXPECT_TRUE(hoverText.starts_with(built.m_strHot + ":")) << hoverText.substr(0, 100);

  const CJson& definition = ResultOf(transcript, base + REQUEST_DEFINITION);
  ASSERT_TRUE(definition.is_object());
  EXPECT_EQ(definition.at("uri"), URI);
  EXPECT_EQ(definition.at("range").at("start").at("line"), built.m_nHotLine + shift);
  EXPECT_EQ(TextAt(built, definition.at("range"), shift), built.m_strHot);

  const CJson& references = ResultOf(transcript, base + REQUEST_REFERENCES);
  EXPECT_EQ(references.size(), uses + 1);
  EXPECT_EQ(CountRangesOf(built, references, built.m_strHot, shift), uses + 1);
  const CJson& onlyUses = ResultOf(transcript, base + REQUEST_REFERENCES_WITHOUT_DECLARATION);
  EXPECT_EQ(onlyUses.size(), uses);
  EXPECT_EQ(CountRangesOf(built, onlyUses, built.m_strHot, shift), uses);

  const CJson& prepared = ResultOf(transcript, base + REQUEST_PREPARE_RENAME);
  ASSERT_TRUE(prepared.is_object());
  EXPECT_EQ(prepared.at("placeholder"), built.m_strHot);
  EXPECT_EQ(prepared.at("range").at("start").at("line"), built.m_nHotLine + shift);

  const CJson& renamed = ResultOf(transcript, base + REQUEST_RENAME);
  ASSERT_TRUE(renamed.is_object());
  const CJson& edits = renamed.at("changes").at(URI);
  EXPECT_EQ(edits.size(), uses + 1);
  EXPECT_EQ(CountRangesOf(built, edits, built.m_strHot, shift), uses + 1);
  size_t renaming = 0;
  for (const CJson& edit : edits) {
    if (edit.at("newText").get_ref<const std::string&>().ends_with(NEW_NAME)) {
      ++renaming;
    }
  }
  EXPECT_EQ(renaming, uses + 1);

  // One symbol per label, each named by the text it selects.
  const CJson& symbols = ResultOf(transcript, base + REQUEST_SYMBOLS);
  EXPECT_EQ(symbols.size(), names.size());
  std::unordered_set<std::string_view> named;
  size_t selectingTheirNames = 0;
  for (const CJson& symbol : symbols) {
    const std::string& name = symbol.at("name").get_ref<const std::string&>();
    if (TextAt(built, symbol.at("selectionRange"), shift) == name) {
      ++selectingTheirNames;
    }
    named.insert(name);
  }
  EXPECT_TRUE(named == names);
  EXPECT_EQ(selectingTheirNames, names.size());

  // Every label is offered for the operand.
  const CJson& completion = ResultOf(transcript, base + REQUEST_COMPLETION);
  ASSERT_TRUE(completion.is_object());
  std::unordered_set<std::string_view> offered;
  for (const CJson& item : completion.at("items")) {
    const std::string& label = item.at("label").get_ref<const std::string&>();
    if (names.contains(label)) {
      offered.insert(label);
    }
  }
  EXPECT_EQ(offered.size(), names.size());

  // Five numbers a token; a token on each definition and each use holds the label's name.
  const CJson& tokens = ResultOf(transcript, base + REQUEST_TOKENS);
  ASSERT_TRUE(tokens.is_object());
  const std::vector<uint32_t> data = tokens.at("data").get<std::vector<uint32_t>>();
  EXPECT_EQ(data.size(), 5 * (built.m_nTokens + extraTokens));
  size_t onNames = 0;
  uint32_t line = 0;
  uint32_t start = 0;
  for (size_t i = 0; i + 5 <= data.size(); i += 5) {
    start = data[i] == 0 ? start + data[i + 1] : data[i + 1];
    line += data[i];
    if (line >= shift && line - shift < built.LineCount() &&
        start <= built.m_lines[line - shift].size() &&
        names.contains(std::string_view(built.m_lines[line - shift]).substr(start, data[i + 2]))) {
      ++onNames;
    }
  }
  EXPECT_EQ(onNames, names.size() + built.m_nUses);

  std::vector<uint32_t> hinted;
  for (const CJson& hint : ResultOf(transcript, base + REQUEST_INLAY_HINTS)) {
    hinted.push_back(hint.at("position").at("line").get<uint32_t>() - shift);
  }
  EXPECT_EQ(hinted, built.m_codeLines);

  std::vector<uint32_t> fixed;
  for (const CJson& action : ResultOf(transcript, base + REQUEST_CODE_ACTIONS)) {
    const CJson& edit = action.at("edit").at("changes").at(URI).at(0);
    fixed.push_back(edit.at("range").at("start").at("line").get<uint32_t>() - shift);
  }
  EXPECT_EQ(fixed, built.m_warningLines);

  // The program is one file: no line names another.
  EXPECT_EQ(ResultOf(transcript, base + REQUEST_DOCUMENT_LINKS), CJson::array());
}

// Opens the document and asks every request; with `changed`, puts a comment line above it all
// and asks again.
void CheckEveryRequest(const CBuiltDocument& built, bool changed) {
  CSession session;
  session.Open(URI, built.m_strText);
  AskEveryRequest(session, built, 100, 0);
  if (changed) {
    session.Notify("textDocument/didChange",
                   {{"textDocument", {{"uri", URI}, {"version", 2}}},
                    {"contentChanges", {{{"range", test::Range(0, 0, 0, 0)}, {"text", ";\n"}}}}});
    AskEveryRequest(session, built, 200, 1);
  }
  session.Shutdown(999);
  const CTranscript transcript = session.Run();

  // The capabilities name no request that is not asked.
  const CJson& initialized = ResultOf(transcript, 0);
  ASSERT_TRUE(initialized.is_object());
  for (const auto& [capability, value] : initialized.at("capabilities").items()) {
    if (capability.ends_with("Provider")) {
      EXPECT_TRUE(ASKED_CAPABILITIES.contains(capability)) << capability << " is not asked";
    }
  }
  const std::vector<CJson> published = transcript.Notifications("textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), changed ? 2u : 1u);
  for (const CJson& message : published) {
    EXPECT_EQ(message.at("params").at("diagnostics").size(), built.m_warningLines.size());
  }
  {
    SCOPED_TRACE("as opened");
    CheckEveryAnswer(transcript, built, 100, 0, 0);
  }
  if (changed) {
    SCOPED_TRACE("a comment line above");
    CheckEveryAnswer(transcript, built, 200, 1, 1);
  }
  EXPECT_EQ(transcript.m_nExit, epromasm::LSP_EXIT_CLEAN);
}

TEST(LanguageServerAtSize, TheRealSizedProgram) {
  gen::CProgramCounts counts;
  const CBuiltDocument built =
      ReadGeneratedProgram(gen::WriteProgram(gen::EDialect::Epromasm, counts));
  // Read back as the generator wrote it.
  ASSERT_EQ(built.LineCount(), counts.m_nLines);
  ASSERT_EQ(built.m_names.size(), counts.m_nLabels);
  ASSERT_EQ(built.m_nUses, static_cast<size_t>(counts.m_nForward + counts.m_nBackward));
  ASSERT_GT(built.m_nHotUses, 1u);
  CheckEveryRequest(built, true);
}

TEST(LanguageServerAtSize, DocumentsAroundAndPastABlockOfLabels) {
  for (const size_t labels : {size_t{256}, size_t{257}, size_t{1000}}) {
    SCOPED_TRACE(std::to_string(labels) + " labels");
    CheckEveryRequest(BuildLabelDocument(labels, 3), true);
  }
}

TEST(LanguageServerAtSize, AHundredThousandLabels) {
  CheckEveryRequest(BuildLabelDocument(100000, 100), false);
}

}  // namespace
