#include "lsp/label_sites.h"

#include <algorithm>
#include <utility>

namespace epromasm {

namespace {

// The site of a label's name at a column of a stored line.
CLabelSite SiteAt(const CAnalysis& analysis, uint32_t label, int32_t storedLine, uint32_t column) {
  CLabelSite site;
  site.m_nLabel = label;
  site.m_nStoredLine = static_cast<size_t>(storedLine);
  site.m_nVisit = analysis.VisitOfLine(site.m_nStoredLine);
  const CSourceLine& line = analysis.m_lines.ElementAt(site.m_nStoredLine);
  site.m_nLine = static_cast<uint32_t>(line.GetSourceLine() - 1);
  site.m_nLineOffset = line.GetTextRange().m_nOffset;
  site.m_nStart = column;
  site.m_nEnd = column + static_cast<uint32_t>(analysis.m_labels.ElementAt(label).GetName().size());
  return site;
}

CLabelSite DefinitionSite(const CAnalysis& analysis, size_t index) {
  const CLabelDefinition& definition = analysis.m_labels.DefinitionAt(index);
  CLabelSite site = SiteAt(analysis, definition.m_nLabel, definition.m_nLine, definition.m_nColumn);
  site.m_bDefinition = true;
  site.m_nDefinition = index;
  return site;
}

CLabelSite UseSite(const CAnalysis& analysis, size_t index, const std::vector<size_t>& inForce) {
  const CLabelRef& ref = analysis.m_labels.RefAt(index);
  CLabelSite site = SiteAt(analysis, ref.m_nLabel, ref.m_nLine, ref.m_nColumn);
  site.m_nDefinition = ref.m_bBackward ? inForce[ref.m_nLabel] : CLabelSite::NO_DEFINITION;
  site.m_nRef = index;
  return site;
}

// A use in a .ORG or .SIZE value: its line is the directive's, `nextStored`
// the index of the stored line after it. Its names are defined before.
CLabelSite DirectiveUseSite(const CAnalysis& analysis, size_t index, size_t nextStored,
                            const std::vector<size_t>& inForce) {
  const CLabelRef& ref = analysis.m_labels.RefAt(index);
  const CDirectiveEvent& event = analysis.m_directives[static_cast<size_t>(-1 - ref.m_nLine)];
  CLabelSite site;
  site.m_nLabel = ref.m_nLabel;
  site.m_nStoredLine = nextStored;
  site.m_nVisit = event.m_nVisit;
  site.m_nLine = static_cast<uint32_t>(event.m_nSourceLine - 1);
  site.m_nLineOffset = event.m_text.m_nOffset;
  site.m_nStart = ref.m_nColumn;
  site.m_nEnd = ref.m_nColumn +
                static_cast<uint32_t>(analysis.m_labels.ElementAt(ref.m_nLabel).GetName().size());
  site.m_nDefinition = ref.m_bBackward ? inForce[ref.m_nLabel] : CLabelSite::NO_DEFINITION;
  site.m_nRef = index;
  site.m_bInDirective = true;
  return site;
}

// A line that defines a label with no name (": nop") has no site for it.
void AddDefinition(const CAnalysis& analysis, size_t definition, std::vector<size_t>& inForce,
                   std::vector<CLabelSite>& sites) {
  const CLabelDefinition& record = analysis.m_labels.DefinitionAt(definition);
  inForce[record.m_nLabel] = definition;
  if (!analysis.m_labels.ElementAt(record.m_nLabel).GetName().empty()) {
    sites.push_back(DefinitionSite(analysis, definition));
  }
}

}  // namespace

CLabelSites::CLabelSites(std::vector<CLabelSite> sites, size_t labelCount)
    : m_sites(std::move(sites)), m_byLabel(labelCount) {
  for (size_t i = 0; i < m_sites.size(); ++i) {
    const CLabelSite& site = m_sites[i];
    m_byLabel[site.m_nLabel].push_back(i);
    if (site.m_bDefinition) {
      if (m_definitionSites.size() <= site.m_nDefinition) {
        m_definitionSites.resize(site.m_nDefinition + 1, SIZE_MAX);
      }
      m_definitionSites[site.m_nDefinition] = i;
    }
  }
  const bool oneFile = std::all_of(m_sites.begin(), m_sites.end(),
                                   [](const CLabelSite& site) { return site.m_nVisit == 0; });
  if (!oneFile) {
    m_byPlace.resize(m_sites.size());
    for (size_t i = 0; i < m_byPlace.size(); ++i) {
      m_byPlace[i] = i;
    }
    std::stable_sort(m_byPlace.begin(), m_byPlace.end(), [this](size_t a, size_t b) {
      const CLabelSite& x = m_sites[a];
      const CLabelSite& y = m_sites[b];
      return x.m_nVisit != y.m_nVisit ? x.m_nVisit < y.m_nVisit : x.m_nLine < y.m_nLine;
    });
  }
}

std::pair<size_t, size_t> CLabelSites::FindLine(uint32_t visit, uint32_t line) const {
  const size_t count = m_byPlace.empty() ? m_sites.size() : m_byPlace.size();
  const auto before = [visit, line](const CLabelSite& s) {
    return s.m_nVisit < visit || (s.m_nVisit == visit && s.m_nLine < line);
  };
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (before(ByPlace(middle))) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  size_t last = low;
  while (last < count && ByPlace(last).m_nVisit == visit && ByPlace(last).m_nLine == line) {
    ++last;
  }
  return {low, last};
}

const CLabelSite* CLabelSites::FindSiteAt(uint32_t line, size_t byteColumn, uint32_t visit) const {
  const auto [first, last] = FindLine(visit, line);
  for (size_t i = first; i < last; ++i) {
    const CLabelSite& site = ByPlace(i);
    if (site.m_nStart <= byteColumn && byteColumn <= site.m_nEnd) {
      return &site;
    }
  }
  return nullptr;
}

const CLabelSite* CLabelSites::FindDefinitionSite(size_t definition) const {
  if (definition >= m_definitionSites.size() || m_definitionSites[definition] == SIZE_MAX) {
    return nullptr;
  }
  return &m_sites[m_definitionSites[definition]];
}

std::pair<size_t, size_t> CLabelSites::FindLineSites(size_t storedLine) const {
  auto first =
      std::lower_bound(m_sites.begin(), m_sites.end(), storedLine,
                       [](const CLabelSite& s, size_t line) { return s.m_nStoredLine < line; });
  // A directive's sites come before those of the stored line after it.
  while (first != m_sites.end() && first->m_nStoredLine == storedLine && first->m_bInDirective) {
    ++first;
  }
  auto last = first;
  while (last != m_sites.end() && last->m_nStoredLine == storedLine) {
    ++last;
  }
  return {static_cast<size_t>(first - m_sites.begin()),
          static_cast<size_t>(last - m_sites.begin())};
}

std::pair<size_t, size_t> CLabelSites::FindDirectiveSites(uint32_t line, uint32_t visit) const {
  // A directive line is no stored line: its sites are the only ones of its
  // line, and come one after the other in m_sites too.
  const auto [first, last] = FindLine(visit, line);
  if (first == last || !ByPlace(first).m_bInDirective) {
    return {0, 0};
  }
  const size_t start = m_byPlace.empty() ? first : m_byPlace[first];
  size_t end = start;
  while (end < m_sites.size() && m_sites[end].m_bInDirective && m_sites[end].m_nVisit == visit &&
         m_sites[end].m_nLine == line) {
    ++end;
  }
  return {start, end};
}

CLabelSites FindLabelSites(const CAnalysis& analysis) {
  const CLabelTable& labels = analysis.m_labels;
  const size_t definitions = labels.GetDefinitionCount();
  const size_t refs = labels.GetRefCount();
  std::vector<CLabelSite> sites;
  sites.reserve(definitions + refs);
  // The definition of each label in force so far: the records are both in
  // text order, and a line's label is defined before its operand is read.
  std::vector<size_t> inForce(labels.GetSize(), CLabelSite::NO_DEFINITION);
  size_t definition = 0;
  for (size_t ref = 0; ref < refs; ++ref) {
    const CLabelRef& use = labels.RefAt(ref);
    // A use in a directive's value stands on no stored line: the
    // definitions of the lines before the directive are in force there.
    if (use.m_nLine < 0) {
      const CDirectiveEvent& event = analysis.m_directives[static_cast<size_t>(-1 - use.m_nLine)];
      const size_t next = event.m_nBeforeLine;
      for (; definition < definitions &&
             static_cast<size_t>(labels.DefinitionAt(definition).m_nLine) < next;
           ++definition) {
        AddDefinition(analysis, definition, inForce, sites);
      }
      sites.push_back(DirectiveUseSite(analysis, ref, next, inForce));
      continue;
    }
    // A name in a .EQU value is worked out before the line's own label is
    // set: it carries the definition in force before the line.
    for (; use.m_eKind == RefKind::REF_VALUE && definition < definitions &&
           labels.DefinitionAt(definition).m_nLine < use.m_nLine;
         ++definition) {
      AddDefinition(analysis, definition, inForce, sites);
    }
    const bool beforeLine = use.m_eKind == RefKind::REF_VALUE;
    CLabelSite site = UseSite(analysis, ref, inForce);
    for (; definition < definitions && labels.DefinitionAt(definition).m_nLine <= use.m_nLine;
         ++definition) {
      AddDefinition(analysis, definition, inForce, sites);
    }
    if (!beforeLine) {
      site = UseSite(analysis, ref, inForce);
    }
    sites.push_back(site);
  }
  for (; definition < definitions; ++definition) {
    AddDefinition(analysis, definition, inForce, sites);
  }
  // A forward use carries the last definition's value.
  for (CLabelSite& site : sites) {
    if (!site.m_bDefinition && !labels.RefAt(site.m_nRef).m_bBackward) {
      site.m_nDefinition = inForce[site.m_nLabel];
    }
  }
  return CLabelSites(std::move(sites), labels.GetSize());
}

}  // namespace epromasm
