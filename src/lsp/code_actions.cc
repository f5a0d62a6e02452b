/*
 * Offers a quick fix for each zero-operand warning on the requested lines. ListCodeActions walks
 * the stored diagnostics, IsZeroFormWarning picks those with a fix, and ZeroFormFix builds the
 * edit. Diagnostics carry no code, so they are recognised by their message text.
 */
#include "lsp/code_actions.h"

#include "common/messages.h"
#include "encoder/assemble.h"
#include "lsp/diagnostics_feature.h"
#include "lsp/listing_text.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

constexpr std::string_view TWO_BYTE_ZERO = "#$00";

// Whether the diagnostic is the warning that a zero operand gave the first
// byte of the two-byte form alone: the line's row, asked for the message it
// gives in that case, says so.
bool IsZeroFormWarning(const CAnalysis& analysis, const CDiagnostic& diagnostic) {
  if (diagnostic.m_eSeverity != Severity::SEVERITY_WARNING) {
    return false;
  }
  const std::optional<size_t> index =
      FindStoredLine(analysis, static_cast<uint32_t>(diagnostic.m_nSourceLine - 1));
  if (!index) {
    return false;
  }
  const std::string_view text = analysis.GetLineText(*index);
  const CLineFields fields = TokenizeLine(text);
  // The expected message is rebuilt from the row's opcode and compared whole, so its wording must
  // come from the same function on both sides.
  const InstructionEntry* row =
      FindRowFor(fields.m_spanMnemonic.Of(text), fields.m_spanArgument.Of(text));
  return row != nullptr && diagnostic.m_strText == ZeroStartsTwoByteFormMessage(row->m_byOpcode);
}

CJson ZeroFormFix(const CDocument& document, const std::string& uri,
                  const CDiagnostic& diagnostic) {
  // The diagnostic's range covers the whole operand, so in `sub #00` all three characters are
  // replaced.
  const CJson edit = {{"range", WriteRange(FindDiagnosticRange(document, diagnostic))},
                      {"newText", TWO_BYTE_ZERO}};
  return {{"title", "Write #$00 for the two-byte form"},
          {"kind", "quickfix"},
          {"isPreferred", true},
          {"diagnostics", CJson::array({ConvertDiagnostic(document, diagnostic)})},
          {"edit", {{"changes", {{uri, CJson::array({edit})}}}}}};
}

}  // namespace

CJson ListCodeActions(const CDocument& document, const std::string& uri, const CRange& range,
                      bool quickFixWanted) {
  CJson actions = CJson::array();
  if (!quickFixWanted) {
    return actions;
  }
  const CAnalysis& analysis = document.GetAnalysis();
  for (const CDiagnostic& diagnostic : analysis.m_diagnostics) {
    // Source lines count from 1 and the range's from 0. The signed 64-bit type lets a line of 0
    // become -1, before any range, instead of wrapping. Columns play no part, and the end line is
    // included.
    const int64_t line = int64_t{diagnostic.m_nSourceLine} - 1;
    if (line >= range.m_start.m_nLine && line <= range.m_end.m_nLine &&
        IsZeroFormWarning(analysis, diagnostic)) {
      actions.push_back(ZeroFormFix(document, uri, diagnostic));
    }
  }
  return actions;
}

}  // namespace epromasm
