#include "driver/forward_pass.h"

#include <string>

#include "driver/listing.h"

void RunForwardPass(CAssembly& run) {
  CLabelTable& labels = run.m_labels;
  for (int32_t i = 0; i <= labels.GetUpperBound(); ++i) {
    // Encoding again records nothing, so the table holds still meanwhile.
    const CLabel& label = labels.ElementAt(i);
    const bool defined = labels.IsLabelDefined(label.GetName());
    for (int32_t r = 0; r <= label.GetRefUpperBound(); ++r) {
      if (label.IsBackwardRef(r) != 0) {
        continue;
      }
      WriteForwardNote(run.m_listing, label.GetRefLine(r), label.GetRefAddress(r));
      CSourceLine& line = run.m_lines.ElementAt(label.GetRefLine(r));
      line.Assemble(labels, -1, -2);
      // A name that no line defines would silently assemble as 0.
      if (!defined && line.GetStatus() == LINE_OK) {
        line.SetError("***Argument Error: Undefined label: " + label.GetName(), LINE_ERROR);
      }
    }
  }
}
