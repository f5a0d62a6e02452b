#include "source/source_line.h"

#include <utility>

CTextSpan CSourceLine::SpanOf(std::string_view piece) const {
  // Every token is a piece of m_strText; its offset locates it there.
  return CTextSpan{static_cast<uint8_t>(piece.data() - m_strText.Data()),
                   static_cast<uint8_t>(piece.size())};
}

void CSourceLine::SetError(std::string_view text, int32_t status) {
  m_strError = text;
  m_nStatus = status;
}
