/*
 * Keeps a document's text, line index and analysis in step: the constructor and ApplyChanges go
 * through Reanalyse, which rebuilds them together, while an empty change list only updates the
 * version. The other methods convert between byte columns and UTF-16 positions, counting a
 * byte-order mark as one unit of the first line although GetLine leaves it out.
 */
#include "lsp/document.h"

#include <algorithm>

#include "source/line_splitter.h"

namespace epromasm {

CDocument::CDocument(std::string text, int64_t version) : m_nVersion(version) {
  Reanalyse(std::move(text));
}

void CDocument::Reanalyse(std::string text) {
  // The cached sites describe the old analysis, so they are dropped here and found again by the
  // next GetLabelSites.
  m_pLabelSites.reset();
  m_bByteOrderMark = std::string_view(text).starts_with(CLineSplitter::BYTE_ORDER_MARK);
  // Has to come before the next line, which moves the text away.
  m_lines = CLineIndex(text);
  m_analysis = Analyse(std::move(text));
}

void CDocument::ApplyChanges(const std::vector<CTextChange>& changes, int64_t version) {
  m_nVersion = version;
  if (changes.empty()) {
    return;
  }
  std::string text(GetText());
  for (const CTextChange& change : changes) {
    if (!change.m_range) {
      text = change.m_strText;
    } else {
      // Indexed anew for each ranged change, since the change before may have shifted or added
      // lines.
      const CLineIndex lines(text);
      size_t start = lines.OffsetOf(text, change.m_range->m_start);
      size_t end = lines.OffsetOf(text, change.m_range->m_end);
      // Keeps end - start from wrapping around: 3 to 1 in "abcd" removes "bc".
      if (end < start) {
        std::swap(start, end);
      }
      text.replace(start, end - start, change.m_strText);
    }
  }
  Reanalyse(std::move(text));
}

const CLabelSites& CDocument::GetLabelSites() const {
  if (!m_pLabelSites) {
    m_pLabelSites = std::make_unique<const CLabelSites>(FindLabelSites(m_analysis));
  }
  return *m_pLabelSites;
}

std::string_view CDocument::GetLine(size_t line) const {
  const std::string_view text = m_lines.GetLine(GetText(), line);
  return line == 0 && m_bByteOrderMark ? text.substr(CLineSplitter::BYTE_ORDER_MARK.size()) : text;
}

CRange CDocument::MakeRange(uint32_t line, size_t byteStart, size_t byteEnd) const {
  const std::string_view text = GetLine(line);
  const uint32_t before = UnitsBefore(line);
  return CRange{{line, before + CountUtf16Units(text, byteStart)},
                {line, before + CountUtf16Units(text, byteEnd)}};
}

CPosition CDocument::GetLineEnd(uint32_t line) const {
  const std::string_view text = GetLine(line);
  return CPosition{line, UnitsBefore(line) + CountUtf16Units(text, text.size())};
}

size_t CDocument::FindByteColumnOf(CPosition position) const {
  const uint32_t before = UnitsBefore(position.m_nLine);
  // Character 0, before the mark, gives 0 instead of wrapping.
  const uint32_t units = position.m_nCharacter > before ? position.m_nCharacter - before : 0;
  return FindByteColumn(GetLine(position.m_nLine), units);
}

}  // namespace epromasm
