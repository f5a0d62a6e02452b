#include "driver/forward_pass.h"

#include "common/messages.h"
#include "driver/encode_line.h"
#include "driver/listing.h"

namespace epromasm {

void RunForwardPass(CAssembly& run) {
  const CLabelTable& labels = run.m_labels;
  // Encoding again records nothing, so the table holds still meanwhile.
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    for (const CLabelRef& ref : label.GetRefs()) {
      if (ref.m_bBackward) {
        continue;
      }
      WriteForwardNote(run.m_listing, ref.m_nLine, ref.m_nAddress);
      CSourceLine& line = run.m_lines.ElementAt(static_cast<size_t>(ref.m_nLine));
      ReencodeLine(line, labels);
      // A name that no line defines would silently assemble as 0, or be
      // refused for a value nobody wrote.
      if (!label.IsDefined()) {
        line.SetError(UndefinedLabelMessage(label.GetName()), LineStatus::LINE_ERROR);
      }
    }
  }
}

}  // namespace epromasm
