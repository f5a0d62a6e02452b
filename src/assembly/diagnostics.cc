#include "assembly/diagnostics.h"

#include <algorithm>
#include <cstdint>

#include "source/characters.h"

namespace epromasm {

namespace {

// From the first character that is not white space to the end of the line.
CTextSpan WholeLine(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsWhiteSpace(line[start])) {
    ++start;
  }
  return CTextSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(line.size() - start)};
}

Severity SeverityOf(PlacementProblem problem) {
  return problem == PlacementProblem::PLACE_WRITTEN_TWICE ? Severity::SEVERITY_WARNING
                                                          : Severity::SEVERITY_ERROR;
}

class CCollector {
 public:
  explicit CCollector(CAnalysis& analysis) : m_analysis(analysis) {}

  void Add(uint32_t visit, int32_t sourceLine, CTextSpan span, Severity severity,
           const CMessage& message) {
    CDiagnostic& diagnostic = m_analysis.m_diagnostics.emplace_back();
    diagnostic.m_nVisit = visit;
    diagnostic.m_nSourceLine = sourceLine;
    diagnostic.m_nColumnStart = span.m_nStart;
    diagnostic.m_nColumnEnd = span.m_nStart + span.m_nLength;
    diagnostic.m_eSeverity = severity;
    diagnostic.m_eCategory = message.m_eCategory;
    diagnostic.m_eTopic = message.m_eTopic;
    diagnostic.m_strText = message.m_strText;
    ++(severity == Severity::SEVERITY_ERROR ? m_analysis.m_nErrors : m_analysis.m_nWarnings);
  }

  void AddDirective(const CDirectiveEvent& event) {
    if (!event.m_warning.IsEmpty()) {
      Add(event.m_nVisit, event.m_nSourceLine, event.m_spanName, Severity::SEVERITY_WARNING,
          event.m_warning);
    }
    if (!event.m_error.IsEmpty()) {
      const CTextSpan span =
          event.m_spanValue.m_nLength == 0 ? event.m_spanName : event.m_spanValue;
      Add(event.m_nVisit, event.m_nSourceLine, span, Severity::SEVERITY_ERROR, event.m_error);
    }
  }

  // The line's own message, then one for each byte that did not land well;
  // `issue` is moved past the line's issues.
  void AddLine(size_t index, size_t& issue) {
    const CSourceLine& line = m_analysis.m_lines.ElementAt(index);
    const std::vector<CPlacementIssue>& issues = m_analysis.m_image.m_issues;
    const uint32_t visit = m_analysis.VisitOfLine(index);
    if (const CLineMessage* message = m_analysis.m_lines.GetMessage(index)) {
      // Warnings are shown like errors: each one is about the program burnt.
      Add(visit, line.GetSourceLine(), message->m_span,
          line.GetStatus() != LineStatus::LINE_OK ? Severity::SEVERITY_ERROR
                                                  : Severity::SEVERITY_WARNING,
          message->m_message);
    }
    if (issue < issues.size() && issues[issue].m_nLine == index) {
      // Worked out once for all the line's bytes: a .BYTE line of many.
      const CTextSpan whole = WholeLine(m_analysis.GetLineText(index));
      for (; issue < issues.size() && issues[issue].m_nLine == index; ++issue) {
        Add(visit, line.GetSourceLine(), whole, SeverityOf(issues[issue].m_eProblem),
            PlacementIssueMessage(issues[issue], m_analysis.m_nEpromSize));
      }
    }
  }

 private:
  CAnalysis& m_analysis;
};

}  // namespace

void CollectDiagnostics(CAnalysis& analysis) {
  analysis.m_diagnostics.clear();
  analysis.m_nErrors = 0;
  analysis.m_nWarnings = 0;
  CCollector collector(analysis);
  // Directive lines and stored lines are each in the order assembled; a
  // directive knows how many stored lines came before it.
  const std::vector<CDirectiveEvent>& directives = analysis.m_directives;
  const std::vector<CPlacementIssue>& issues = analysis.m_image.m_issues;
  // Only the lines that have something to say, from the few that have a
  // message and the placement issues, both in line order: most programs
  // have none, and their lines need not be walked.
  const std::vector<size_t> messages = analysis.m_lines.GetMessageLines();
  size_t directive = 0;
  size_t issue = 0;
  size_t message = 0;
  while (message < messages.size() || issue < issues.size()) {
    const size_t line = std::min(message < messages.size() ? messages[message] : SIZE_MAX,
                                 issue < issues.size() ? size_t{issues[issue].m_nLine} : SIZE_MAX);
    for (; directive < directives.size() && directives[directive].m_nBeforeLine <= line;
         ++directive) {
      collector.AddDirective(directives[directive]);
    }
    collector.AddLine(line, issue);  // moves `issue` past the line's issues
    if (message < messages.size() && messages[message] == line) {
      ++message;
    }
  }
  for (; directive < directives.size(); ++directive) {
    collector.AddDirective(directives[directive]);
  }
}

}  // namespace epromasm
