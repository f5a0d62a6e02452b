// One open document: its text, where its lines start, and the analysis its
// lines are part of: its own, or that of an open document that includes it.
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
#include "lsp/program_analysis.h"
#include "lsp/text_positions.h"

namespace epromasm {

// A change as the client sends it: a range and its new text, or, without a
// range, the whole new text.
struct CTextChange {
  std::optional<CRange> m_range;
  std::string m_strText;
};

class CDocument {
 public:
  // Analysed on its own, with no file to read.
  CDocument(std::string text, int64_t version);
  // Not analysed yet: Analyse or Join gives it its records.
  CDocument(std::string text, int64_t version, std::nullptr_t);

  // Applies the changes one after the other, as the protocol orders them,
  // then assembles the result once, on its own with no file to read.
  void ApplyChanges(const std::vector<CTextChange>& changes, int64_t version);
  // The same without the analysis, which the caller makes.
  void EditText(const std::vector<CTextChange>& changes, int64_t version);
  // Analyses the document as a program of its own; `source` says where its
  // .INCLUDE and .INCBIN lines read (its text is the document's).
  void Analyse(CProgramSource source);
  // Takes its records from another document's analysis, which assembled
  // the document's lines as its visit `visit`.
  void Join(std::shared_ptr<const CProgramAnalysis> program, uint32_t visit);

  std::string_view GetText() const { return m_strText; }
  int64_t GetVersion() const { return m_nVersion; }
  const CAnalysis& GetAnalysis() const { return m_pProgram->GetAnalysis(); }
  const std::shared_ptr<const CProgramAnalysis>& GetProgram() const { return m_pProgram; }
  // The visit whose lines are this document's, and its file.
  uint32_t GetVisit() const { return m_nVisit; }
  uint32_t GetFile() const { return m_nFile; }
  // Whether a visit's lines are this document's (a file included twice:
  // its first visit's).
  bool IsOwnVisit(uint32_t visit) const { return visit == m_nVisit; }
  // The stored line of a document line (from 0); nothing for a directive
  // line or a line past the text.
  std::optional<size_t> FindStoredLine(uint32_t line) const;
  // The directive line at a document line.
  const CDirectiveEvent* FindDirective(uint32_t line) const;
  // This document's stored lines in order: those of source lines first to
  // last, both included (from 1), as indices of the analysis's lines.
  std::vector<uint32_t> FindOwnLines(int64_t firstSourceLine, int64_t lastSourceLine) const;

  size_t GetLineCount() const { return m_positions.GetLineCount(); }
  // A line as the assembler reads it: the first without a byte-order mark.
  // Byte columns below are into these lines.
  std::string_view GetLine(size_t line) const { return m_positions.GetLine(m_strText, line); }
  // Every label's definitions and uses in the program, found once per
  // analysis on first need.
  const CLabelSites& GetLabelSites() const { return m_pProgram->GetLabelSites(); }

  // Protocol positions of a byte range of a line, and of a line's end.
  CRange MakeRange(uint32_t line, size_t byteStart, size_t byteEnd) const {
    return m_positions.MakeRange(m_strText, line, byteStart, byteEnd);
  }
  CPosition GetLineEnd(uint32_t line) const { return m_positions.GetLineEnd(m_strText, line); }
  // The same for a line of any file of the program.
  CRange MakeRangeIn(uint32_t file, uint32_t line, size_t byteStart, size_t byteEnd) const;
  // The assembler's line and byte column of a protocol position.
  CLinePlace FindPlace(CPosition position) const {
    return m_positions.FindPlace(m_strText, position);
  }
  size_t GetProtocolLineCount() const { return m_positions.GetProtocolLineCount(); }
  // The end of a line of the protocol, in its units.
  uint32_t GetProtocolLineLength(uint32_t line) const {
    return m_positions.GetProtocolLineLength(m_strText, line);
  }

 private:
  std::string m_strText;
  CTextPositions m_positions;
  int64_t m_nVersion = 0;
  std::shared_ptr<const CProgramAnalysis> m_pProgram;
  uint32_t m_nVisit = 0;
  uint32_t m_nFile = 0;
};

}  // namespace epromasm
