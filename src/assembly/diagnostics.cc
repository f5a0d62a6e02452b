#include "assembly/diagnostics.h"

#include <algorithm>
#include <cstdint>

#include "source/tokenizer.h"

namespace epromasm {

namespace {

std::string_view WithoutLeadingBlanks(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// From the first character that is not white space to the end of the line.
CTextSpan WholeLine(std::string_view line) {
  return TokenizeLine(line).m_spanLine;
}

CTextSpan SpanOfField(std::string_view line, MessageField field) {
  const CLineFields fields = TokenizeLine(line);
  CTextSpan span;
  switch (field) {
    case MessageField::FIELD_LINE:
      break;
    case MessageField::FIELD_LABEL:
      span = fields.m_spanLabel;
      break;
    case MessageField::FIELD_MNEMONIC:
      span = fields.m_spanMnemonic;
      break;
    case MessageField::FIELD_ARGUMENT:
      span = fields.m_spanArgument;
      break;
    case MessageField::FIELD_TOKEN:
      span = fields.m_spanError;
      break;
  }
  return span.m_nLength == 0 ? fields.m_spanLine : span;
}

class CCollector {
 public:
  explicit CCollector(CAnalysis& analysis) : m_analysis(analysis) {}

  void Add(int32_t sourceLine, CTextSpan span, bool error, std::string_view text) {
    CDiagnostic& diagnostic = m_analysis.m_diagnostics.emplace_back();
    diagnostic.m_nSourceLine = sourceLine;
    diagnostic.m_nColumnStart = span.m_nStart;
    diagnostic.m_nColumnEnd = span.m_nStart + span.m_nLength;
    diagnostic.m_eSeverity = error ? Severity::SEVERITY_ERROR : Severity::SEVERITY_WARNING;
    diagnostic.m_strText = WithoutLeadingBlanks(text);
    ++(error ? m_analysis.m_nErrors : m_analysis.m_nWarnings);
  }

  void AddDirective(const CDirectiveEvent& event) {
    if (!event.m_strWarning.empty()) {
      Add(event.m_nSourceLine, event.m_spanName, false, event.m_strWarning);
    }
    if (!event.m_strError.empty()) {
      const CTextSpan span =
          event.m_spanValue.m_nLength == 0 ? event.m_spanName : event.m_spanValue;
      Add(event.m_nSourceLine, span, true, event.m_strError);
    }
  }

  // The line's own message, then one for each byte that did not land well;
  // `issue` is moved past the line's issues.
  void AddLine(size_t index, size_t& issue) {
    const CSourceLine& line = m_analysis.m_lines.ElementAt(index);
    const std::vector<CPlacementIssue>& issues = m_analysis.m_image.m_issues;
    const std::string_view text = m_analysis.GetLineText(index);
    if (const CLineMessage* message = m_analysis.m_lines.GetMessage(index)) {
      // Warnings are shown like errors: each one is about the program burnt.
      Add(line.GetSourceLine(), SpanOfField(text, message->m_eField),
          line.GetStatus() != LineStatus::LINE_OK, message->m_strText);
    }
    for (; issue < issues.size() && issues[issue].m_nLine == index; ++issue) {
      Add(line.GetSourceLine(), WholeLine(text),
          issues[issue].m_eProblem != PlacementProblem::PLACE_WRITTEN_TWICE,
          PlacementIssueMessage(issues[issue], m_analysis.m_nEpromSize));
    }
  }

 private:
  CAnalysis& m_analysis;
};

}  // namespace

std::string_view DiagnosticText(std::string_view text) {
  text = WithoutLeadingBlanks(text);
  constexpr std::string_view TOKENIZER_PREFIX = "CSourceLine::CSourceLine: ";
  if (text.starts_with(TOKENIZER_PREFIX)) {
    text.remove_prefix(TOKENIZER_PREFIX.size());
  }
  const size_t stars = text.find_first_not_of('*');
  if (stars == 0 || stars == std::string_view::npos) {
    return text;
  }
  text.remove_prefix(stars);
  if (text.starts_with(' ')) {
    text.remove_prefix(1);
  }
  const size_t category = text.find(": ");
  return category == std::string_view::npos ? text : text.substr(category + 2);
}

void CollectDiagnostics(CAnalysis& analysis) {
  analysis.m_diagnostics.clear();
  analysis.m_nErrors = 0;
  analysis.m_nWarnings = 0;
  CCollector collector(analysis);
  // Directive lines and stored lines are each in source order; merged by
  // line number, they are in the source's.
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
    const CSourceLine& record = analysis.m_lines.ElementAt(line);
    for (; directive < directives.size() &&
           directives[directive].m_nSourceLine < record.GetSourceLine();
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
