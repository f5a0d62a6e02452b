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

// A place as the assembler counts it: a line of the analysis (from 0) and a
// byte column in it.
struct CLinePlace {
  uint32_t m_nLine = 0;
  size_t m_nColumn = 0;
};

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
  // The assembler's lines: split at '\n' alone. The protocol's lines also
  // break at a lone '\r'; positions are converted through byte offsets.
  size_t GetLineCount() const { return m_lines.GetLineCount(); }
  // A line as the assembler reads it: the first without a byte-order mark.
  // Byte columns below are into these lines.
  std::string_view GetLine(size_t line) const;
  // Every label's definitions and uses, found once per version on first need.
  const CLabelSites& GetLabelSites() const;

  // Protocol positions of a byte range of a line, and of a line's end.
  CRange MakeRange(uint32_t line, size_t byteStart, size_t byteEnd) const;
  CPosition GetLineEnd(uint32_t line) const;
  // The assembler's line and byte column of a protocol position.
  CLinePlace FindPlace(CPosition position) const;
  size_t GetProtocolLineCount() const { return m_protocolLines.GetLineCount(); }
  // The end of a line of the protocol, in its units.
  uint32_t GetProtocolLineLength(uint32_t line) const;

 private:
  void Reanalyse(std::string text);
  // Where a line's text, as GetLine gives it, starts in the document.
  size_t ContentStart(size_t line) const;
  CPosition PositionOf(size_t offset) const;

  CAnalysis m_analysis;
  CLineIndex m_lines;          // the assembler's
  CLineIndex m_protocolLines;  // the client's
  // Per line of the client's, whether it is ASCII alone: there a byte is a
  // unit, and a position is worked out without counting (a line of many
  // items has as many positions asked).
  std::vector<bool> m_bAsciiLines;
  // The last position worked out in a line that is not, to count on from.
  mutable size_t m_nCursorLine = SIZE_MAX;
  mutable size_t m_nCursorOffset = 0;
  mutable uint32_t m_nCursorUnits = 0;
  int64_t m_nVersion = 0;
  bool m_bByteOrderMark = false;  // the text starts with one, which no line holds
  mutable std::unique_ptr<const CLabelSites> m_pLabelSites;
};

}  // namespace epromasm
