// One open document: its text, where its lines start, and what it
// assembles to, analysed again after every change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/analysis.h"
#include "lsp/label_sites.h"
#include "lsp/positions.h"

namespace epromasm {

// A change as the client sends it: a range and its new text, or, without a
// range, the whole new text.
struct CTextChange {
  std::optional<CRange> m_range;
  std::string m_strText;
};

class CDocument {
 public:
  CDocument(std::string text, int64_t version);

  // Applies the changes one after the other, as the protocol orders them,
  // then assembles the result once.
  void ApplyChanges(const std::vector<CTextChange>& changes, int64_t version);

  // The text is the analysis's own: one copy per document.
  std::string_view GetText() const { return *m_analysis.m_pText; }
  int64_t GetVersion() const { return m_nVersion; }
  const CAnalysis& GetAnalysis() const { return m_analysis; }
  size_t GetLineCount() const { return m_lines.GetLineCount(); }
  // A line as the assembler reads it: the first without a byte-order mark.
  // Byte columns below are into these lines.
  std::string_view GetLine(size_t line) const;
  // Every label's definitions and uses, found once per version on first need.
  const CLabelSites& GetLabelSites() const;

  // Protocol positions of a byte range of a line, and of a line's end.
  CRange MakeRange(uint32_t line, size_t byteStart, size_t byteEnd) const;
  CPosition GetLineEnd(uint32_t line) const;
  // The byte column of a protocol position within its line.
  size_t FindByteColumnOf(CPosition position) const;

 private:
  void Reanalyse(std::string text);
  // The UTF-16 units before a line's first byte: the mark's one, or none.
  uint32_t UnitsBefore(size_t line) const { return line == 0 && m_bByteOrderMark ? 1 : 0; }

  CAnalysis m_analysis;
  CLineIndex m_lines;
  int64_t m_nVersion = 0;
  bool m_bByteOrderMark = false;  // the text starts with one, which no line holds
  mutable std::unique_ptr<const CLabelSites> m_pLabelSites;
};

}  // namespace epromasm
