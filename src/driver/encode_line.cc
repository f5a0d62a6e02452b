#include "driver/encode_line.h"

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

}  // namespace

void EncodeLine(CSourceLine& line, int32_t lineIndex, CLabelTable& labels) {
  if (line.GetMnemonic().empty()) {
    return;
  }
  const CEncoding encoding = Assemble(line.GetMnemonic(), line.GetArgument(), LookupIn(labels));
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
  Apply(line, Assemble(line.GetMnemonic(), line.GetArgument(), LookupIn(labels)));
}

}  // namespace epromasm
