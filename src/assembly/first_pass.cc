#include "assembly/first_pass.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assembly/directive_name.h"
#include "assembly/line_assembly.h"
#include "common/messages.h"
#include "encoder/data_lines.h"
#include "source/characters.h"
#include "source/line_splitter.h"
#include "source/numeric.h"

namespace epromasm {

namespace {

// Where the text's next '.' stands, searched for once for all the lines it
// passes: every directive name starts with one, and most lines have none.
class CDotCursor {
 public:
  explicit CDotCursor(std::string_view text) : m_strText(text), m_nNext(text.find('.')) {}

  // Whether a dot stands in [start, end), an offset range of lines taken in
  // order.
  bool AnyIn(size_t start, size_t end) {
    if (m_nNext < start) {
      m_nNext = m_strText.find('.', start);
    }
    return m_nNext < end;
  }

 private:
  std::string_view m_strText;
  size_t m_nNext;  // npos: no dot further on
};

CTextSpan SpanAt(size_t start, size_t length) {
  return CTextSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(length)};
}

// The word right after the directive's name: blanks skipped, then up to the
// next blank, ';' or the end of the line.
CTextSpan ValueWord(std::string_view line, const CDirectiveName& directive) {
  size_t start = directive.m_nPosition + directive.m_strName.size();
  while (start < line.size() && IsBlank(line[start])) {
    ++start;
  }
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != ';') {
    ++end;
  }
  return SpanAt(start, end - start);
}

// What a directive's messages say it would have changed.
DirectiveTarget TargetOf(DirectiveKind kind) {
  switch (kind) {
    case DirectiveKind::DIRECTIVE_ORG:
      return DirectiveTarget::TARGET_ADDRESS;
    case DirectiveKind::DIRECTIVE_SIZE:
      return DirectiveTarget::TARGET_SIZE;
  }
  return DirectiveTarget::TARGET_ADDRESS;
}

// Where a directive's value is read: what '*' stands for (the address the
// next stored line would get), the labels defined by now, and which
// directive it is, for the uses its names record.
struct CValuePlace {
  int32_t m_nAddress;
  CLabelTable& m_labels;
  size_t m_nDirective;  // index in the analysis's directives
};

DirectiveRefusal RefusalOf(ExprStatus status) {
  switch (status) {
    case ExprStatus::EXPR_TOO_LARGE:
      return DirectiveRefusal::REFUSAL_TOO_LARGE;
    case ExprStatus::EXPR_DIVIDE_BY_ZERO:
      return DirectiveRefusal::REFUSAL_DIVIDES_BY_ZERO;
    case ExprStatus::EXPR_SHIFT_RANGE:
      return DirectiveRefusal::REFUSAL_SHIFT;
    case ExprStatus::EXPR_OK:
    case ExprStatus::EXPR_SYNTAX:
      break;
  }
  return DirectiveRefusal::REFUSAL_NOT_EXPRESSION;
}

// A value word that is no number: a name defined before, or an expression
// of such names. Each name records a use; a directive's line is no stored
// line, so the use's line is -1 - the directive's index.
[[gnu::noinline, gnu::cold]] std::optional<int32_t> ReadNamedValue(std::string_view line,
                                                                   std::string_view word,
                                                                   CDirectiveEvent& event,
                                                                   const CValuePlace& place) {
  const std::string_view name = event.m_spanName.Of(line);
  const DirectiveTarget target = TargetOf(event.m_eKind);
  const CLabelTable& table = place.m_labels;
  const CNamedValue value = EvaluateNamedValue(
      word, [&table](std::string_view label) { return table.LookupLabel(label); },
      place.m_nAddress);
  // Where its operators stand, for an editor to show them.
  const auto start = static_cast<uint32_t>(word.data() - line.data());
  for (const CTextSpan span : value.m_expression.m_operators) {
    event.m_operators.push_back(CTextSpan{start + span.m_nStart, span.m_nLength});
  }
  for (const std::string_view used : value.m_uses) {
    place.m_labels.RecordUse(used, place.m_nAddress, RefKind::REF_VALUE,
                             -1 - static_cast<int32_t>(place.m_nDirective), 0,
                             static_cast<uint32_t>(used.data() - line.data()));
  }
  switch (value.m_eProblem) {
    case ValueProblem::VALUE_OK:
      return value.m_nValue;
    case ValueProblem::VALUE_NOT_A_NUMBER:
      event.m_error = DirectiveNotANumberMessage(name, target, word);
      break;
    case ValueProblem::VALUE_EXPRESSION:
      event.m_error = DirectiveExpressionMessage(name, target, word, RefusalOf(value.m_eStatus));
      break;
    case ValueProblem::VALUE_UNDEFINED:
      event.m_error = DirectiveNameNotDefinedMessage(name, target, word, value.m_strName);
      break;
  }
  return std::nullopt;
}

// Reads the directive's value; a value that is no number nor names defined
// before, or one that 32 bits do not hold, changes nothing and is reported.
// Text before the name is carried out as ever but reported: it may be an
// instruction that is lost.
std::optional<int32_t> ReadDirective(std::string_view line, CDirectiveEvent& event,
                                     const CValuePlace& place) {
  const std::string_view name = event.m_spanName.Of(line);
  const DirectiveTarget target = TargetOf(event.m_eKind);
  const std::string_view before = line.substr(0, event.m_spanName.m_nStart);
  if (!std::all_of(before.begin(), before.end(), IsBlank)) {
    event.m_warning = TextBeforeDirectiveMessage(name);
  }
  const std::string_view word = event.m_spanValue.Of(line);
  if (word.empty()) {
    event.m_error = DirectiveNoValueMessage(name, target);
    return std::nullopt;
  }
  const CNumber number = ReadNumber(word);
  switch (number.m_eForm) {
    case NumberForm::NUMBER_OK:
      return number.m_nValue;
    case NumberForm::NUMBER_MALFORMED:
      return ReadNamedValue(line, word, event, place);
    case NumberForm::NUMBER_TOO_LARGE:
      event.m_error = DirectiveTooLargeMessage(name, target, word);
      break;
  }
  return std::nullopt;
}

// An origin set by .ORG and not yet taken by a stored line. (Not an
// optional: g++ -O2 takes the value of an empty one for uninitialised.)
struct CPendingOrigin {
  bool m_bSet = false;
  int32_t m_nAddress = 0;
};

void CarryOutOrigin(CDirectiveEvent& event, std::string_view line, CPendingOrigin& origin,
                    const CValuePlace& place) {
  const std::optional<int32_t> value = ReadDirective(line, event, place);
  if (!value) {
    return;
  }
  // -1 is refused with its own message, though an origin is a flag now:
  // listings and sources rely on that refusal, and no EPROM has the address.
  if (*value == -1) {
    event.m_error = OriginErrorMessage();
    return;
  }
  origin = CPendingOrigin{true, *value};
  event.m_nValue = *value;
}

void CarryOutSize(CDirectiveEvent& event, std::string_view line, int32_t& size,
                  const CValuePlace& place) {
  const std::optional<int32_t> value = ReadDirective(line, event, place);
  if (!value) {
    return;
  }
  if (*value == EPROM_DEFAULT_SIZE || *value == EPROM_LARGE_SIZE) {
    size = *value;
    event.m_nValue = *value;
    return;
  }
  event.m_error = SizeErrorMessage(*value, size);
}

CTextRange RangeOf(std::string_view text, std::string_view line) {
  return CTextRange{static_cast<uint32_t>(line.data() - text.data()),
                    static_cast<uint32_t>(line.size())};
}

// A file's lines being assembled: where its walk stands. The walk in hand
// is a local of the first pass, so that its state stays in registers across
// the lines; the walks of the files that include it wait on a stack.
struct CFileWalk {
  uint32_t m_nVisit;
  CLineSplitter m_splitter;
  CDotCursor m_dots;  // a file's lines come in the order of their offsets
};

// The lines of the source and of the files it includes, in the order they
// are assembled: an .INCLUDE line's file is walked right after it. Which
// lines are include lines, and what each read, the loader found.
class CIncludeWalker {
 public:
  explicit CIncludeWalker(CAnalysis& analysis) : m_analysis(analysis) { FindNext(); }

  CFileWalk Start(uint32_t visit) {
    const CProgramFile& file = m_analysis.m_files[m_analysis.m_visits[visit].m_nFile];
    Mark(visit);
    return CFileWalk{visit, CLineSplitter(m_analysis.GetText(file.m_range)),
                     CDotCursor(*m_analysis.m_pText)};
  }

  // Where the next include line starts in the text; none: beyond any.
  uint32_t GetNextOffset() const { return m_nNextOffset; }

  // The walk of the file that included `walk`'s, when it ended; false at
  // the end of the source.
  bool Resume(CFileWalk& walk) {
    if (m_suspended.empty()) {
      return false;
    }
    walk = m_suspended.back();
    m_suspended.pop_back();
    Mark(walk.m_nVisit);
    return true;
  }

  // The line just stored as `index` starts at the next include line's
  // offset: when it is that line, its message, its bytes, or its file's
  // lines next.
  void CarryOut(size_t index, CFileWalk& walk) {
    CIncludeLine& include = m_analysis.m_includes[m_nNext];
    if (include.m_nVisit != walk.m_nVisit) {
      return;  // the same file's line in another visit
    }
    ++m_nNext;
    FindNext();
    include.m_nLine = static_cast<int32_t>(index);
    CSourceLineArray& lines = m_analysis.m_lines;
    if (include.m_nFile < 0) {
      lines.SetMessage(index, include.m_message, LineStatus::LINE_ERROR, include.m_span);
      return;
    }
    if (include.m_bBinary) {
      const std::string_view bytes =
          m_analysis.GetText(m_analysis.m_files[static_cast<size_t>(include.m_nFile)].m_range);
      lines.SetCode(index, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      return;
    }
    m_suspended.push_back(walk);
    walk = Start(static_cast<uint32_t>(include.m_nVisitBegun));
  }

 private:
  void FindNext() {
    m_nNextOffset = m_nNext < m_analysis.m_includes.size()
                        ? m_analysis.m_includes[m_nNext].m_nLineOffset
                        : std::numeric_limits<uint32_t>::max();
  }

  // The lines stored from now on are the visit's.
  void Mark(uint32_t visit) {
    const auto first = static_cast<uint32_t>(m_analysis.m_lines.GetSize());
    std::vector<CVisitRun>& runs = m_analysis.m_visitRuns;
    if (!runs.empty() && runs.back().m_nFirstLine == first) {
      runs.back().m_nVisit = visit;  // the visit before stored nothing
    } else {
      runs.push_back(CVisitRun{first, visit});
    }
  }

  CAnalysis& m_analysis;
  std::vector<CFileWalk> m_suspended;
  size_t m_nNext = 0;  // the next include line, in m_analysis.m_includes
  uint32_t m_nNextOffset = 0;
};

// How many lines the walk can store at most: every file's lines as often
// as it is walked.
size_t CountStoredLines(const CAnalysis& analysis) {
  size_t count = 0;
  for (const CFileVisit& visit : analysis.m_visits) {
    count += CLineSplitter::CountLines(analysis.GetText(analysis.m_files[visit.m_nFile].m_range));
  }
  return count;
}

}  // namespace

void RunFirstPass(CAnalysis& analysis, bool keepSyntax) {
  CLineSyntaxTable* const syntax = keepSyntax ? &analysis.m_syntax : nullptr;
  const std::string_view text = *analysis.m_pText;
  analysis.m_lines.Reserve(CountStoredLines(analysis));
  int32_t address = 0;
  CPendingOrigin origin;  // set by .ORG, taken by the next stored line
  CIncludeWalker walker(analysis);
  CFileWalk walk = walker.Start(0);
  std::string_view line;
  for (;;) {
    if (!walk.m_splitter.Next(line)) {
      if (!walker.Resume(walk)) {
        break;
      }
      continue;
    }
    const CTextRange range = RangeOf(text, line);
    const CDirectiveName directive =
        walk.m_dots.AnyIn(range.m_nOffset, range.m_nOffset + range.m_nLength) ? FindDirective(line)
                                                                              : CDirectiveName{};
    if (directive.m_bFound) {
      CDirectiveEvent& event = analysis.m_directives.emplace_back();
      event.m_nVisit = walk.m_nVisit;
      event.m_nBeforeLine = static_cast<uint32_t>(analysis.m_lines.GetSize());
      event.m_nSourceLine = walk.m_splitter.GetLineNumber();
      event.m_text = range;
      event.m_eKind = directive.m_eKind;
      event.m_spanName = SpanAt(directive.m_nPosition, directive.m_strName.size());
      event.m_spanValue = ValueWord(line, directive);
      const CValuePlace place{origin.m_bSet ? origin.m_nAddress : address, analysis.m_labels,
                              analysis.m_directives.size() - 1};
      if (event.m_eKind == DirectiveKind::DIRECTIVE_ORG) {
        CarryOutOrigin(event, line, origin, place);
      } else {
        CarryOutSize(event, line, analysis.m_nEpromSize, place);
      }
      continue;
    }
    if (origin.m_bSet) {
      address = origin.m_nAddress;
      origin.m_bSet = false;
    }
    const size_t index =
        AssembleLine(line, range, address, walk.m_splitter.GetLineNumber(), analysis.m_lines,
                     analysis.m_labels, syntax, &analysis.m_kept);
    if (range.m_nOffset == walker.GetNextOffset()) [[unlikely]] {
      walker.CarryOut(index, walk);
    }
    address = AddToAddress(address, analysis.m_lines.ElementAt(index).GetLength());
  }
}

}  // namespace epromasm
