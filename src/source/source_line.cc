#include "source/source_line.h"

#include <utility>

void CSourceLine::SetError(std::string_view text, int32_t status) {
  m_strError = text;
  m_nStatus = status;
}
