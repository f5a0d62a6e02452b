/*
 * Keeps a document's text, its line positions and its analysis records in step, and finds the
 * records that belong to its lines. An edit changes the text and rebuilds the positions; the
 * records stay those of the old text until Analyse builds a program from the new one or Join takes
 * a visit of another document's. The lookups search the shared program, directly when it has a
 * single file and by this document's visit otherwise. Source lines count from 1 there, document
 * lines from 0.
 */
#include "lsp/document.h"

#include <algorithm>

namespace epromasm {

namespace {

// The first of `count` stored lines, in line order, whose source line is
// not below `sourceLine`; `at(i)` is the i-th one's index.
template <typename At>
size_t FirstNotBelow(const CAnalysis& analysis, size_t count, int64_t sourceLine, const At& at) {
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (analysis.m_lines.ElementAt(at(middle)).GetSourceLine() < sourceLine) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

CDocument::CDocument(std::string text, int64_t version)
    : CDocument(std::move(text), version, nullptr) {
  Analyse(CProgramSource{});
}

CDocument::CDocument(std::string text, int64_t version, std::nullptr_t)
    : m_strText(std::move(text)), m_positions(m_strText), m_nVersion(version) {
  // An empty program shared by all documents not yet analysed, so the getters can dereference
  // `m_pProgram` without a null check.
  static const std::shared_ptr<const CProgramAnalysis> NOTHING =
      std::make_shared<const CProgramAnalysis>(epromasm::Analyse(std::string()), CProgramSource{});
  m_pProgram = NOTHING;
}

void CDocument::Analyse(CProgramSource source) {
  CProgramSource read = source;  // the analysis takes its own
  read.m_strText = m_strText;
  CAnalysis analysis = epromasm::Analyse(std::move(read), AnalysisDetail::DETAIL_EDITOR);
  m_pProgram = std::make_shared<const CProgramAnalysis>(std::move(analysis), source);
  // In its own program the document is visit 0 and file 0; numbers left from an earlier Join would
  // select another program's lines.
  m_nVisit = 0;
  m_nFile = 0;
}

void CDocument::Join(std::shared_ptr<const CProgramAnalysis> program, uint32_t visit) {
  m_pProgram = std::move(program);
  m_nVisit = visit;
  m_nFile = m_pProgram->FileOfVisit(visit);
}

void CDocument::EditText(const std::vector<CTextChange>& changes, int64_t version) {
  m_nVersion = version;
  if (changes.empty()) {
    return;
  }
  for (const CTextChange& change : changes) {
    if (!change.m_range) {
      m_strText = change.m_strText;
    } else {
      // Built anew for each change, because a range refers to the text the previous change left.
      const CLineIndex lines(m_strText, LineBreaks::BREAKS_PROTOCOL);
      size_t start = lines.OffsetOf(m_strText, change.m_range->m_start);
      size_t end = lines.OffsetOf(m_strText, change.m_range->m_end);
      // A reversed range is put in order, or `end - start` would wrap around.
      if (end < start) {
        std::swap(start, end);
      }
      m_strText.replace(start, end - start, change.m_strText);
    }
  }
  m_positions = CTextPositions(m_strText);
}

void CDocument::ApplyChanges(const std::vector<CTextChange>& changes, int64_t version) {
  EditText(changes, version);
  if (!changes.empty()) {
    Analyse(CProgramSource{});
  }
}

std::optional<size_t> CDocument::FindStoredLine(uint32_t line) const {
  // Widened before adding 1, so the largest line number does not wrap to 0.
  const std::vector<uint32_t> found = FindOwnLines(int64_t{line} + 1, int64_t{line} + 1);
  return found.empty() ? std::nullopt : std::optional<size_t>(found.front());
}

const CDirectiveEvent* CDocument::FindDirective(uint32_t line) const {
  const std::vector<CDirectiveEvent>& directives = GetAnalysis().m_directives;
  const int64_t sourceLine = int64_t{line} + 1;
  if (m_pProgram->IsSingleFile()) {
    // Needs the directives in source line order, which holds for one file; included files mix
    // their line numbers, hence the scan below.
    const auto found = std::lower_bound(
        directives.begin(), directives.end(), sourceLine,
        [](const CDirectiveEvent& event, int64_t number) { return event.m_nSourceLine < number; });
    return found != directives.end() && found->m_nSourceLine == sourceLine ? &*found : nullptr;
  }
  for (const CDirectiveEvent& event : directives) {
    if (event.m_nVisit == m_nVisit && event.m_nSourceLine == sourceLine) {
      return &event;
    }
  }
  return nullptr;
}

std::vector<uint32_t> CDocument::FindOwnLines(int64_t firstSourceLine,
                                              int64_t lastSourceLine) const {
  const CAnalysis& analysis = GetAnalysis();
  std::vector<uint32_t> found;
  const auto take = [&](size_t count, const auto& at) {
    for (size_t i = FirstNotBelow(analysis, count, firstSourceLine, at);
         i < count && analysis.m_lines.ElementAt(at(i)).GetSourceLine() <= lastSourceLine; ++i) {
      found.push_back(static_cast<uint32_t>(at(i)));
    }
  };
  if (m_pProgram->IsSingleFile()) {
    take(analysis.m_lines.GetSize(), [](size_t i) { return i; });
  } else {
    const std::vector<uint32_t>& own = m_pProgram->GetLinesOfVisit(m_nVisit);
    take(own.size(), [&own](size_t i) { return size_t{own[i]}; });
  }
  return found;
}

CRange CDocument::MakeRangeIn(uint32_t file, uint32_t line, size_t byteStart,
                              size_t byteEnd) const {
  // Its own file is measured on the document's current text, another through the program.
  return file == m_nFile ? MakeRange(line, byteStart, byteEnd)
                         : m_pProgram->MakeRange(file, line, byteStart, byteEnd);
}

}  // namespace epromasm
