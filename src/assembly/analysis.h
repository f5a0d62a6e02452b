// The assembly as data: what a source text assembles to, with every message,
// and nothing written anywhere. The listing, the images and the console are
// rendered from this by the driver; an editor asks for it on every change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/kept_expression.h"
#include "assembly/line_syntax.h"
#include "assembly/program_files.h"
#include "common/image_layout.h"
#include "common/messages.h"
#include "source/source_line_array.h"
#include "source/tokenizer.h"
#include "symbols/label_table.h"

namespace epromasm {

// Addresses are 32-bit two's complement and wrap, as the target's tools
// always counted them.
inline int32_t AddToAddress(int32_t address, size_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(count));
}

enum class Severity : uint8_t {
  SEVERITY_ERROR,
  SEVERITY_WARNING,
};

// One problem of the program: its message and where it stands.
struct CDiagnostic {
  uint32_t m_nVisit = 0;      // the file's visit that holds the line (CAnalysis::m_visits)
  int32_t m_nSourceLine = 0;  // physical, from 1, in that file
  // The field it is about, as 0-based byte offsets into the line: [start, end).
  uint32_t m_nColumnStart = 0;
  uint32_t m_nColumnEnd = 0;
  Severity m_eSeverity = Severity::SEVERITY_ERROR;
  MessageCategory m_eCategory = MessageCategory::CATEGORY_SYNTAX_ERROR;
  MessageTopic m_eTopic = MessageTopic::TOPIC_OTHER;
  std::string m_strText;  // the message without its category
};

enum class DirectiveKind : uint8_t {
  DIRECTIVE_ORG,
  DIRECTIVE_SIZE,
};

// A directive line as the first pass carried it out.
struct CDirectiveEvent {
  uint32_t m_nVisit = 0;       // the file's visit that holds the line
  uint32_t m_nBeforeLine = 0;  // the stored lines before it: the next one's index
  int32_t m_nSourceLine = 0;
  CTextRange m_text;  // the whole line
  DirectiveKind m_eKind = DirectiveKind::DIRECTIVE_ORG;
  CTextSpan m_spanName;             // the directive's name
  CTextSpan m_spanValue;            // its value's word; empty when it has none
  CMessage m_warning;               // text before the name is lost; empty when there is none
  CMessage m_error;                 // the value was refused; empty when it was taken
  std::optional<int32_t> m_nValue;  // what it set, when it was carried out
  // The operators, parentheses and '*' terms of a value that is an
  // expression, in the line, in text order.
  std::vector<CTextSpan> m_operators;
};

// A line that used a label before its definition, encoded again.
struct CForwardNote {
  int32_t m_nLine = 0;  // index in the line list
  int32_t m_nAddress = 0;
};

enum class PlacementProblem : uint8_t {
  PLACE_BELOW_ZERO,
  PLACE_BEYOND_SIZE,
  PLACE_WRITTEN_TWICE,  // the later byte replaces the earlier one
};

// A code byte that did not simply land in a free cell.
struct CPlacementIssue {
  uint32_t m_nLine = 0;  // index in the line list
  int32_t m_nAddress = 0;
  PlacementProblem m_eProblem = PlacementProblem::PLACE_BELOW_ZERO;
};

// The program memory as the lines' code fills it.
struct CPlacedImage {
  std::vector<uint8_t> m_byBytes;  // EPROM size bytes; ERASED_BYTE where no line wrote
  // (Which line's byte lies where is asked for by the memory map alone:
  // OwnerLines tells it.)
  // In line order, and for one line in the order of its bytes.
  std::vector<CPlacementIssue> m_issues;
};

// Everything a source text assembles to.
struct CAnalysis {
  // The source and every file it included, held once; records refer to it
  // by offsets, labels by views.
  std::shared_ptr<const std::string> m_pText;
  // The source first, then each file read, in the order first read.
  std::vector<CProgramFile> m_files;
  // Each time a file's lines were assembled, the source's first.
  std::vector<CFileVisit> m_visits;
  // Which visit each stored line belongs to (VisitOfLine).
  std::vector<CVisitRun> m_visitRuns;
  // The .INCLUDE and .INCBIN lines, those refused too (their message says
  // why), in the order the lines are assembled.
  std::vector<CIncludeLine> m_includes;
  CSourceLineArray m_lines;
  CLabelTable m_labels;
  std::vector<CDirectiveEvent> m_directives;  // in source order
  std::vector<CForwardNote> m_notes;          // in the order they were encoded again
  // Operand expressions with a forward name, as the first pass read them;
  // their uses' fixups index them.
  CKeptExpressions m_kept;
  CPlacedImage m_image;
  int32_t m_nEpromSize = EPROM_DEFAULT_SIZE;
  // In physical line order; one line's in the order of its listing lines.
  std::vector<CDiagnostic> m_diagnostics;
  // Each stored line's fields, for an editor; empty unless asked for.
  CLineSyntaxTable m_syntax;
  int32_t m_nErrors = 0;
  int32_t m_nWarnings = 0;

  std::string_view GetText(CTextRange range) const {
    return CTextSpan{range.m_nOffset, range.m_nLength}.Of(*m_pText);
  }
  std::string_view GetLineText(size_t line) const {
    return GetText(m_lines.ElementAt(line).GetTextRange());
  }
  // A source without a stored line is empty: only directives, or nothing.
  bool IsEmpty() const { return m_lines.GetSize() == 0; }
  // The visit (in m_visits) whose file holds the stored line.
  uint32_t VisitOfLine(size_t line) const;
  // The path the diagnostics of a visit's lines name.
  const std::string& PathOfVisit(uint32_t visit) const { return m_visits[visit].m_strPath; }
};

// How much an analysis keeps: what the listing and the images need, or
// also the fields of every line, which an editor shows.
enum class AnalysisDetail : uint8_t {
  DETAIL_OUTPUTS,
  DETAIL_EDITOR,
};

// Assembles the text. Never fails: every problem is in the result.
CAnalysis Analyse(std::string text, AnalysisDetail detail = AnalysisDetail::DETAIL_OUTPUTS);
// The same for a program whose .INCLUDE and .INCBIN lines read files
// through the source's reader.
CAnalysis Analyse(CProgramSource source, AnalysisDetail detail = AnalysisDetail::DETAIL_OUTPUTS);

// The message of a placement issue.
CMessage PlacementIssueMessage(const CPlacementIssue& issue, int32_t epromSize);

}  // namespace epromasm
