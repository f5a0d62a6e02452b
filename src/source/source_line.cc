/*
 * Builds a line record from raw text: it keeps at most LINE_CAPACITY characters, tokenizes the
 * kept text and takes over the resulting fields.
 */
#include "source/source_line.h"

namespace epromasm {

CSourceLine::CSourceLine(std::string_view text, std::pmr::memory_resource* memory)
    : m_strText(text.substr(0, LINE_CAPACITY), memory) {
  CLineFields fields = TokenizeLine(m_strText);
  m_bHasLabel = fields.m_bHasLabel;
  m_spanLabel = fields.m_spanLabel;
  m_spanMnemonic = fields.m_spanMnemonic;
  m_spanArgument = fields.m_spanArgument;
  m_eStatus = fields.m_eStatus;
  m_strError = std::move(fields.m_strError);
}

}  // namespace epromasm
