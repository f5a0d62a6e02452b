#include "assembly/forward_pass.h"

#include "assembly/line_assembly.h"

namespace epromasm {

void RunForwardPass(CAnalysis& analysis) {
  const CLabelTable& labels = analysis.m_labels;
  // At most one note a use; room reserved and not touched costs nothing.
  analysis.m_notes.reserve(labels.GetRefCount());
  // Encoding again records nothing, so the table holds still meanwhile.
  CKeptValues keptValues(analysis.m_kept.size());
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    for (const CLabelRef& ref : labels.GetRefs(label)) {
      if (ref.m_bBackward) {
        continue;
      }
      analysis.m_notes.push_back(CForwardNote{ref.m_nLine, ref.m_nAddress});
      ReencodeForwardRef(ref, label, analysis.GetLineText(static_cast<size_t>(ref.m_nLine)), labels,
                         analysis.m_kept, keptValues, analysis.m_lines, &analysis.m_syntax);
    }
  }
}

}  // namespace epromasm
