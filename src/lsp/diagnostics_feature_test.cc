// The published diagnostics: the field in UTF-16 units, the words, the severity.
#include "lsp/diagnostics_feature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace epromasm;

const std::string URI = "file:///p.asm";

CJson Range(uint32_t line, uint32_t start, uint32_t endLine, uint32_t end) {
  return WriteRange(CRange{{line, start}, {endLine, end}});
}

TEST(MakePublishDiagnostics, TheFieldInUnitsTheWordsAndTheSeverity) {
  // The first letter takes two bytes but one UTF-16 unit, so "foo" starts at byte 4 and at unit 3,
  // and its range is 3 to 6. The other two lines are plain ASCII, where both counts agree.
  const CDocument document("\xc3\xa9: foo\n\tadd #0\n\tclr x:\n", 7);
  const CJson message = MakePublishDiagnostics(URI, &document);
  EXPECT_EQ(message["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(message["params"]["uri"], URI);
  EXPECT_EQ(message["params"]["version"], 7);
  // Builds the expected object from the parts that differ; severity 1 is an error and 2 a warning.
  const auto diagnostic = [](CJson range, int severity, const std::string& text) {
    return CJson{{"range", std::move(range)},
                 {"severity", severity},
                 {"source", "epromasm"},
                 {"message", text}};
  };
  EXPECT_EQ(
      message["params"]["diagnostics"],
      CJson::array(
          {diagnostic(Range(0, 3, 0, 6), 1, "Unknown Mnemonic: foo"),
           diagnostic(Range(1, 5, 1, 7), 2,
                      "The Immediate argument 0 is encoded as the one byte $20, the first "
                      "byte of the two-byte form; write #$00 for the two-byte form."),
           diagnostic(Range(2, 5, 2, 7), 1, "Expected Argument: x: contains a trailing colon.")}));

  const CJson cleared = MakePublishDiagnostics(URI, nullptr);
  // The comparison covers the whole object, so it also shows that "version" is absent when no
  // document is given.
  EXPECT_EQ(cleared["params"], CJson({{"uri", URI}, {"diagnostics", CJson::array()}}));
}

TEST(FindDiagnosticRange, AnEmptyFieldRunsToTheLineEnd) {
  const CDocument document("\t\xc3\xa9xyz\r\n", 1);
  CDiagnostic diagnostic;
  diagnostic.m_nSourceLine = 1;
  diagnostic.m_nColumnStart = 3;
  diagnostic.m_nColumnEnd = 3;
  EXPECT_EQ(WriteRange(FindDiagnosticRange(document, diagnostic)), Range(0, 2, 0, 5));
}

}  // namespace
