/*
 * Turns the analysis of a program into the diagnostics shown for one document. A program may read
 * several files, and a file several times, so messages are first grouped by visit; those of the
 * document's visits are then merged, sorted by line and stripped of repeats. Trouble in an
 * included file that is not open is folded into one message on the include line. A program without
 * include lines skips all this and uses the analysis's list directly.
 */
#include "lsp/diagnostics_feature.h"

#include <algorithm>
#include <tuple>

namespace epromasm {

namespace {

// A program's diagnostics and include lines by the visit that holds them.
class CVisitDiagnostics {
 public:
  // Keeps references to both arguments and pointers into the analysis, so it must not outlive
  // them. The lists have one slot per visit, indexed by m_nVisit, and keep the analysis's order
  // within a visit.
  CVisitDiagnostics(const CProgramAnalysis& program, const OpenTest& isOpen)
      : m_program(program),
        m_isOpen(isOpen),
        m_diagnostics(program.GetAnalysis().m_visits.size()),
        m_includes(program.GetAnalysis().m_visits.size()) {
    const CAnalysis& analysis = program.GetAnalysis();
    for (const CDiagnostic& diagnostic : analysis.m_diagnostics) {
      m_diagnostics[diagnostic.m_nVisit].push_back(&diagnostic);
    }
    for (const CIncludeLine& include : analysis.m_includes) {
      m_includes[include.m_nVisit].push_back(&include);
    }
  }

  // The visit's own diagnostics and those its includes of files not open
  // show, in line order.
  std::vector<CDiagnostic> Of(uint32_t visit) const {
    std::vector<CDiagnostic> shown;
    for (const CDiagnostic* diagnostic : m_diagnostics[visit]) {
      shown.push_back(*diagnostic);
    }
    const CAnalysis& analysis = m_program.GetAnalysis();
    for (const CIncludeLine* include : m_includes[visit]) {
      // An include that began no visit has nothing to summarise. The negative values must be
      // turned away before the casts to unsigned below.
      if (include->m_nVisitBegun < 0 || include->m_nLine < 0) {
        continue;
      }
      const auto begun = static_cast<uint32_t>(include->m_nVisitBegun);
      // An empty test counts no file as open; calling an empty std::function would throw.
      if (m_isOpen && m_isOpen(m_program.GetUri(m_program.FileOfVisit(begun)))) {
        continue;
      }
      // The recursion brings up trouble from deeper includes: their summaries are part of this
      // list, so a message can read "In a.asm:3: In b.asm:2: ...".
      const std::vector<CDiagnostic> inside = Of(begun);
      if (inside.empty()) {
        continue;
      }
      const auto line = static_cast<size_t>(include->m_nLine);
      const std::string_view argument = include->m_span.Of(analysis.GetLineText(line));
      // Drops the quotes around the name: of the 8 characters of "io.asm" it takes 6, starting at
      // 1.
      const std::string_view name = argument.substr(1, argument.size() - 2);
      CDiagnostic& summary = shown.emplace_back();
      // The summary belongs to the including visit and carries the include line's number and
      // columns, so its range falls on the quoted name in the includer's text.
      summary.m_nVisit = visit;
      summary.m_nSourceLine = analysis.m_lines.ElementAt(line).GetSourceLine();
      summary.m_nColumnStart = include->m_span.m_nStart;
      summary.m_nColumnEnd = include->m_span.m_nStart + include->m_span.m_nLength;
      // The inner list is sorted by line, so its front is the first trouble in that file and lends
      // the summary its severity and category.
      summary.m_eSeverity = inside.front().m_eSeverity;
      summary.m_eCategory = inside.front().m_eCategory;
      summary.m_strText = "In " + std::string(name) + ":" +
                          std::to_string(inside.front().m_nSourceLine) + ": " +
                          inside.front().m_strText;
      // The first is quoted in full and the rest counted: four inside give "(and 3 more)".
      if (inside.size() > 1) {
        summary.m_strText += " (and " + std::to_string(inside.size() - 1) + " more)";
      }
    }
    // Summaries were added after the visit's own messages. The stable sort moves them to their
    // lines but keeps own messages first on a shared line.
    std::stable_sort(shown.begin(), shown.end(), [](const CDiagnostic& a, const CDiagnostic& b) {
      return a.m_nSourceLine < b.m_nSourceLine;
    });
    return shown;
  }

 private:
  const CProgramAnalysis& m_program;
  const OpenTest& m_isOpen;
  std::vector<std::vector<const CDiagnostic*>> m_diagnostics;
  std::vector<std::vector<const CIncludeLine*>> m_includes;
};

// Whether every diagnostic of the program is the document's as it stands:
// one file, and no include line to summarise another's.
bool ReadsNoOtherFile(const CProgramAnalysis& program) {
  return program.IsSingleFile() && program.GetAnalysis().m_includes.empty();
}

}  // namespace

CRange FindDiagnosticRange(const CDocument& document, const CDiagnostic& diagnostic) {
  const auto line =
      static_cast<uint32_t>(diagnostic.m_nSourceLine > 0 ? diagnostic.m_nSourceLine - 1 : 0);
  if (diagnostic.m_nColumnEnd <= diagnostic.m_nColumnStart) {
    const CRange start =
        document.MakeRange(line, diagnostic.m_nColumnStart, diagnostic.m_nColumnStart);
    return CRange{start.m_start, document.GetLineEnd(line)};
  }
  return document.MakeRange(line, diagnostic.m_nColumnStart, diagnostic.m_nColumnEnd);
}

CJson ConvertDiagnostic(const CDocument& document, const CDiagnostic& diagnostic) {
  // Any severity other than an error is sent as a warning.
  const bool error = diagnostic.m_eSeverity == Severity::SEVERITY_ERROR;
  return {{"range", WriteRange(FindDiagnosticRange(document, diagnostic))},
          {"severity", error ? LSP_SEVERITY_ERROR : LSP_SEVERITY_WARNING},
          {"source", "epromasm"},
          {"message", diagnostic.m_strText}};
}

std::vector<CDiagnostic> FindDocumentDiagnostics(const CDocument& document,
                                                 const OpenTest& isOpen) {
  const CProgramAnalysis& program = *document.GetProgram();
  const CAnalysis& analysis = program.GetAnalysis();
  if (ReadsNoOtherFile(program)) {
    return analysis.m_diagnostics;
  }
  const CVisitDiagnostics byVisit(program, isOpen);
  std::vector<CDiagnostic> shown;
  // A file included twice has two visits, and both contribute.
  for (size_t visit = 0; visit < analysis.m_visits.size(); ++visit) {
    if (analysis.m_visits[visit].m_nFile == document.GetFile()) {
      const std::vector<CDiagnostic> more = byVisit.Of(static_cast<uint32_t>(visit));
      shown.insert(shown.end(), more.begin(), more.end());
    }
  }
  // A file included again shows the same lines' messages again: once each,
  // a line's in their order.
  std::stable_sort(shown.begin(), shown.end(), [](const CDiagnostic& a, const CDiagnostic& b) {
    return a.m_nSourceLine < b.m_nSourceLine;
  });
  // Severity, category and visit are left out. The visit has to be, since it is what differs
  // between two readings of the same line.
  const auto same = [](const CDiagnostic& a, const CDiagnostic& b) {
    return std::tie(a.m_nSourceLine, a.m_nColumnStart, a.m_nColumnEnd, a.m_strText) ==
           std::tie(b.m_nSourceLine, b.m_nColumnStart, b.m_nColumnEnd, b.m_strText);
  };
  std::vector<CDiagnostic> once;
  size_t lineStart = 0;
  for (CDiagnostic& diagnostic : shown) {
    if (!once.empty() && once.back().m_nSourceLine != diagnostic.m_nSourceLine) {
      lineStart = once.size();
    }
    if (std::none_of(once.begin() + static_cast<std::ptrdiff_t>(lineStart), once.end(),
                     [&](const CDiagnostic& kept) { return same(kept, diagnostic); })) {
      once.push_back(std::move(diagnostic));
    }
  }
  return once;
}

CJson MakePublishDiagnostics(const std::string& uri, const CDocument* document,
                             const OpenTest& isOpen) {
  CJson diagnostics = CJson::array();
  CJson params = {{"uri", uri}};
  if (document != nullptr) {
    const CProgramAnalysis& program = *document->GetProgram();
    // The analysis's own list where it is the document's: no copy of it.
    std::vector<CDiagnostic> found;
    // Points either at the analysis's list or at found, which is declared outside the branch so
    // that it lasts through the loop.
    const std::vector<CDiagnostic>* shown = &program.GetAnalysis().m_diagnostics;
    if (!ReadsNoOtherFile(program)) {
      found = FindDocumentDiagnostics(*document, isOpen);
      shown = &found;
    }
    for (const CDiagnostic& diagnostic : *shown) {
      diagnostics.push_back(ConvertDiagnostic(*document, diagnostic));
    }
    // Tells the client which text the ranges were measured in; a closed document has none to give.
    params["version"] = document->GetVersion();
  }
  params["diagnostics"] = std::move(diagnostics);
  return MakeNotification("textDocument/publishDiagnostics", std::move(params));
}

}  // namespace epromasm
