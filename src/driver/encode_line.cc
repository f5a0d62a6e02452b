#include "driver/encode_line.h"

#include "common/messages.h"
#include "encoder/assemble.h"

namespace epromasm {

namespace {

CLabelLookup LookupIn(const CLabelTable& labels) {
  return [&labels](std::string_view name) { return labels.LookupLabel(name); };
}

void Apply(CSourceLine& line, const CEncoding& encoding) {
  line.SetCode(encoding.m_byCode, encoding.m_nLength);
  if (!encoding.m_strMessage.empty()) {
    line.SetError(encoding.m_strMessage, encoding.m_eStatus);
  }
}

// A name known only from earlier uses is being defined for the first time;
// a name defined before would silently move, so say so. The label is the
// line's first token, so a message about a later token takes precedence.
void DefineLabel(CSourceLine& line, CLabelTable& labels) {
  const bool redefined = labels.DefineLabel(line.GetLabel(), line.GetAddress());
  if (redefined && line.GetStatus() == LineStatus::LINE_OK) {
    line.SetError(DefinedTwiceMessage(line.GetLabel()), LineStatus::LINE_OK);
  }
}

}  // namespace

void EncodeLine(CSourceLine& line, int32_t lineIndex, CLabelTable& labels) {
  if (line.GetMnemonic().empty()) {
    return;
  }
  const CEncoding encoding =
      Assemble(line.GetMnemonic(), line.GetArgument(), LookupIn(labels), EncodingPass::PASS_FIRST);
  if (line.GetStatus() == LineStatus::LINE_ERROR) {
    if (!encoding.m_bKnownMnemonic) {
      line.SetError(encoding.m_strMessage, encoding.m_eStatus);
    }
    return;
  }
  Apply(line, encoding);
  if (encoding.m_use) {
    labels.RecordUse(encoding.m_use->m_strName, line.GetAddress(), encoding.m_use->m_eKind,
                     lineIndex);
  }
}

void ReencodeLine(CSourceLine& line, const CLabelTable& labels) {
  if (line.GetStatus() != LineStatus::LINE_OK) {
    return;
  }
  Apply(line, Assemble(line.GetMnemonic(), line.GetArgument(), LookupIn(labels),
                       EncodingPass::PASS_FORWARD));
}

CSourceLine StoreLine(std::string_view text, int32_t address, int32_t sourceLine, int32_t lineIndex,
                      CLabelTable& labels, std::pmr::memory_resource* memory) {
  CSourceLine line(text, memory);
  line.Place(address, sourceLine);
  // Defined before the line is encoded, so that it can use its own label.
  if (line.HasLabel()) {
    DefineLabel(line, labels);
  }
  EncodeLine(line, lineIndex, labels);
  return line;
}

}  // namespace epromasm
