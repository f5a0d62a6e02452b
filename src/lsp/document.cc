#include "lsp/document.h"

#include <algorithm>

#include "source/line_splitter.h"

namespace epromasm {

CDocument::CDocument(std::string text, int64_t version) : m_nVersion(version) {
  Reanalyse(std::move(text));
}

void CDocument::Reanalyse(std::string text) {
  m_pLabelSites.reset();
  m_bByteOrderMark = std::string_view(text).starts_with(CLineSplitter::BYTE_ORDER_MARK);
  m_lines = CLineIndex(text);
  m_protocolLines = CLineIndex(text, LineBreaks::BREAKS_PROTOCOL);
  m_bAsciiLines.resize(m_protocolLines.GetLineCount());
  for (size_t line = 0; line < m_bAsciiLines.size(); ++line) {
    const std::string_view piece = m_protocolLines.GetLine(text, line);
    m_bAsciiLines[line] = std::all_of(piece.begin(), piece.end(),
                                      [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  }
  m_nCursorLine = SIZE_MAX;
  m_analysis = Analyse(std::move(text), AnalysisDetail::DETAIL_EDITOR);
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
      const CLineIndex lines(text, LineBreaks::BREAKS_PROTOCOL);
      size_t start = lines.OffsetOf(text, change.m_range->m_start);
      size_t end = lines.OffsetOf(text, change.m_range->m_end);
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

size_t CDocument::ContentStart(size_t line) const {
  const size_t start = m_lines.GetStart(GetText(), line);
  return line == 0 && m_bByteOrderMark ? start + CLineSplitter::BYTE_ORDER_MARK.size() : start;
}

CPosition CDocument::PositionOf(size_t offset) const {
  const std::string_view text = GetText();
  offset = std::min(offset, text.size());
  const size_t line = m_protocolLines.FindLine(offset);
  const size_t start = m_protocolLines.GetStart(text, line);
  if (m_bAsciiLines[line]) {
    return CPosition{static_cast<uint32_t>(line), static_cast<uint32_t>(offset - start)};
  }
  // Positions are mostly asked in order along a line: count on from the
  // last one. (A character the last offset cut counts whole, as from the
  // line's start.)
  size_t from = start;
  uint32_t units = 0;
  if (m_nCursorLine == line && m_nCursorOffset <= offset) {
    from = m_nCursorOffset;
    units = m_nCursorUnits;
  }
  units += CountUtf16Units(text.substr(from), offset - from);
  if (offset == text.size() || (static_cast<uint8_t>(text[offset]) & 0xC0) != 0x80) {
    m_nCursorLine = line;
    m_nCursorOffset = offset;
    m_nCursorUnits = units;
  }
  return CPosition{static_cast<uint32_t>(line), units};
}

CRange CDocument::MakeRange(uint32_t line, size_t byteStart, size_t byteEnd) const {
  const size_t start = ContentStart(line);
  const size_t length = GetLine(line).size();
  return CRange{PositionOf(start + std::min(byteStart, length)),
                PositionOf(start + std::min(byteEnd, length))};
}

CPosition CDocument::GetLineEnd(uint32_t line) const {
  return PositionOf(ContentStart(line) + GetLine(line).size());
}

uint32_t CDocument::GetProtocolLineLength(uint32_t line) const {
  const std::string_view text = m_protocolLines.GetLine(GetText(), line);
  return CountUtf16Units(text, text.size());
}

CLinePlace CDocument::FindPlace(CPosition position) const {
  if (position.m_nLine >= m_protocolLines.GetLineCount()) {
    return CLinePlace{static_cast<uint32_t>(m_lines.GetLineCount()), 0};  // on no line
  }
  const std::string_view text = GetText();
  const size_t offset = m_protocolLines.OffsetOf(text, position);
  const auto line = static_cast<uint32_t>(m_lines.FindLine(offset));
  const size_t start = ContentStart(line);
  const size_t column = offset > start ? offset - start : 0;
  return CLinePlace{line, std::min(column, GetLine(line).size())};
}

}  // namespace epromasm
