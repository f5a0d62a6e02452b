// One source per input, analysed for the command line, which reads most
// operand expressions in one pass and reads a forward one again from its
// line, and for an editor, which reads every one the general way and keeps
// it: the code, status and message of every line, every use and every
// diagnostic must come out alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "assembly/analysis.h"
#include "assembly/line_assembly.h"
#include "fuzz_files.h"

namespace {

using namespace epromasm;

const char* const FUZZER = "detail_fuzzer";

// Does not return, which the comparisons below rely on: after a failed count or null check,
// nothing goes on to index or dereference the side that falls short.
[[noreturn]] void Fail(const std::string& what) {
  fuzz::Fail(FUZZER, what);
}

// The row and form (the low byte) that an expression's fixup carries, or
// that the kept reading it names holds.
uint32_t FormOf(const CAnalysis& analysis, uint32_t fixup) {
  // A fixup that names no kept reading carries its row and form itself. Packing just those two
  // again leaves out whatever else the value holds, so both branches give results that can be
  // compared.
  if (!IsKeptFixup(fixup)) {
    return PackFixup(FixupRowOf(fixup), IsLongFormFixup(fixup));
  }
  // The index counts within this analysis's own m_kept, so a fixup must be passed with the
  // analysis it came from.
  return PackFixup(analysis.m_kept[KeptIndexOf(fixup)]);
}

void CompareLines(const CAnalysis& outputs, const CAnalysis& editor) {
  // The counts must agree first, since the loop takes its bound from one side and indexes both
  // with it.
  if (outputs.m_lines.GetSize() != editor.m_lines.GetSize()) {
    Fail("the line counts differ");
  }
  for (size_t i = 0; i < outputs.m_lines.GetSize(); ++i) {
    const std::string where = "line " + std::to_string(i) + ": ";
    const auto code = outputs.m_lines.GetCode(i);
    const auto expected = editor.m_lines.GetCode(i);
    // Given both ends, std::equal also finds a difference in length and does not read past the
    // shorter code.
    if (!std::equal(code.begin(), code.end(), expected.begin(), expected.end())) {
      Fail(where + "the code differs");
    }
    if (outputs.m_lines.ElementAt(i).GetStatus() != editor.m_lines.ElementAt(i).GetStatus()) {
      Fail(where + "the status differs");
    }
    const CLineMessage* message = outputs.m_lines.GetMessage(i);
    const CLineMessage* other = editor.m_lines.GetMessage(i);
    // Past this check both pointers are null or neither is, so testing one is enough before
    // reading through both.
    if ((message == nullptr) != (other == nullptr)) {
      Fail(where + "a message on one side only");
    }
    if (message != nullptr && (message->m_message != other->m_message ||
                               message->m_span.m_nStart != other->m_span.m_nStart ||
                               message->m_span.m_nLength != other->m_span.m_nLength)) {
      Fail(where + "the messages differ");
    }
  }
}

void CompareUses(const CAnalysis& outputs, const CAnalysis& editor) {
  if (outputs.m_labels.GetRefCount() != editor.m_labels.GetRefCount()) {
    Fail("the use counts differ");
  }
  // Uses are paired by position, so the same uses in another order also count as a difference.
  for (size_t i = 0; i < outputs.m_labels.GetRefCount(); ++i) {
    const CLabelRef& ref = outputs.m_labels.RefAt(i);
    const CLabelRef& other = editor.m_labels.RefAt(i);
    const std::string where = "use " + std::to_string(i) + ": ";
    if (ref.m_nLine != other.m_nLine || ref.m_nAddress != other.m_nAddress ||
        ref.m_nColumn != other.m_nColumn || ref.m_nLabel != other.m_nLabel ||
        ref.m_eKind != other.m_eKind || ref.m_bBackward != other.m_bBackward) {
      Fail(where + "the uses differ");
    }
    // Both must be of one sort before the values are compared, because FormOf is meant for
    // expression fixups and other fixups are compared as they stand.
    if (IsExpressionFixup(ref.m_nFixup) != IsExpressionFixup(other.m_nFixup)) {
      Fail(where + "an expression's use on one side only");
    }
    // Raw expression fixups may differ without fault, as one side can hold an index into its kept
    // readings where the other holds the row and form. Each is therefore resolved through its own
    // analysis first.
    if (IsExpressionFixup(ref.m_nFixup)
            ? FormOf(outputs, ref.m_nFixup) != FormOf(editor, other.m_nFixup)
            : ref.m_nFixup != other.m_nFixup) {
      Fail(where + "the fixups differ");
    }
  }
}

void CompareDiagnostics(const CAnalysis& outputs, const CAnalysis& editor) {
  if (outputs.m_diagnostics.size() != editor.m_diagnostics.size()) {
    Fail("the diagnostic counts differ");
  }
  // Order matters here too: the same diagnostics reported in another sequence fail.
  for (size_t i = 0; i < outputs.m_diagnostics.size(); ++i) {
    const CDiagnostic& diagnostic = outputs.m_diagnostics[i];
    const CDiagnostic& other = editor.m_diagnostics[i];
    if (diagnostic.m_strText != other.m_strText ||
        diagnostic.m_nSourceLine != other.m_nSourceLine ||
        diagnostic.m_nColumnStart != other.m_nColumnStart) {
      Fail("diagnostic " + std::to_string(i) + ": they differ");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The explicit size keeps zero bytes in the input as part of the source.
  const std::string source(reinterpret_cast<const char*>(data), size);
  const CAnalysis outputs = Analyse(source, AnalysisDetail::DETAIL_OUTPUTS);
  const CAnalysis editor = Analyse(source, AnalysisDetail::DETAIL_EDITOR);
  CompareLines(outputs, editor);
  CompareUses(outputs, editor);
  CompareDiagnostics(outputs, editor);
  // Compared last, so a difference that also shows in a line, use or diagnostic is reported there,
  // with its index.
  if (outputs.m_image.m_byBytes != editor.m_image.m_byBytes) {
    Fail("the images differ");
  }
  return 0;
}
