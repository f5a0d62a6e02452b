#include "lsp/label_sites.h"

#include <algorithm>
#include <utility>

#include "source/tokenizer.h"

namespace epromasm {

namespace {

struct CUse {
  size_t m_nStoredLine;
  size_t m_nLabel;
};

// Every recorded use, in line order.
std::vector<CUse> UsesByLine(const CLabelTable& labels) {
  std::vector<CUse> uses;
  for (size_t label = 0; label < labels.GetSize(); ++label) {
    for (const CLabelRef& ref : labels.ElementAt(label).GetRefs()) {
      uses.push_back(CUse{static_cast<size_t>(ref.m_nLine), label});
    }
  }
  std::stable_sort(uses.begin(), uses.end(),
                   [](const CUse& a, const CUse& b) { return a.m_nStoredLine < b.m_nStoredLine; });
  return uses;
}

// The encoder reads the name after the argument's '#', or the whole
// argument.
CLabelSite UseSite(std::string_view text, const CLineFields& fields, const CUse& use,
                   std::string_view name) {
  const std::string_view argument = fields.m_spanArgument.Of(text);
  const bool hash = argument.starts_with('#');
  uint32_t start = fields.m_spanArgument.m_nStart + (hash ? 1u : 0u);
  uint32_t end = start + static_cast<uint32_t>(name.size());
  if (argument.substr(hash ? 1 : 0) != name) {
    start = fields.m_spanArgument.m_nStart;
    end = start + fields.m_spanArgument.m_nLength;
  }
  CLabelSite site;
  site.m_nLabel = use.m_nLabel;
  site.m_nStoredLine = use.m_nStoredLine;
  site.m_nStart = start;
  site.m_nEnd = end;
  return site;
}

}  // namespace

CLabelSites::CLabelSites(std::vector<CLabelSite> sites, size_t labelCount)
    : m_sites(std::move(sites)), m_byLabel(labelCount) {
  for (size_t i = 0; i < m_sites.size(); ++i) {
    m_byLabel[m_sites[i].m_nLabel].push_back(i);
  }
}

const CLabelSite* CLabelSites::FindSiteAt(uint32_t line, size_t byteColumn) const {
  auto site = std::lower_bound(m_sites.begin(), m_sites.end(), line,
                               [](const CLabelSite& s, uint32_t l) { return s.m_nLine < l; });
  for (; site != m_sites.end() && site->m_nLine == line; ++site) {
    if (site->m_nStart <= byteColumn && byteColumn <= site->m_nEnd) {
      return &*site;
    }
  }
  return nullptr;
}

const CLabelSite* CLabelSites::FindDefinitionOf(size_t label) const {
  const std::vector<size_t>& sites = m_byLabel[label];
  for (auto i = sites.rbegin(); i != sites.rend(); ++i) {
    if (m_sites[*i].m_bDefinition) {
      return &m_sites[*i];
    }
  }
  return nullptr;
}

size_t GetLabelIndex(const CLabelTable& labels, const CLabel& label) {
  return static_cast<size_t>(&label - &labels.ElementAt(0));
}

CLabelSites FindLabelSites(const CAnalysis& analysis) {
  const CLabelTable& labels = analysis.m_labels;
  const std::vector<CUse> uses = UsesByLine(labels);
  std::vector<CLabelSite> sites;
  size_t use = 0;
  for (size_t index = 0; index < analysis.m_lines.GetSize(); ++index) {
    const bool hasUse = use < uses.size() && uses[use].m_nStoredLine == index;
    const std::string_view text = analysis.GetLineText(index);
    if (!hasUse && text.find(':') == std::string_view::npos) {
      continue;  // neither a definition nor a use: most lines of a program
    }
    const CLineFields fields = TokenizeLine(text);
    const auto line = static_cast<uint32_t>(analysis.m_lines.ElementAt(index).GetSourceLine() - 1);
    const std::string_view name = fields.m_spanLabel.Of(text);
    if (fields.m_bHasLabel && !name.empty()) {
      if (const CLabel* label = labels.FindLabel(name)) {
        CLabelSite& site = sites.emplace_back();
        site.m_nLabel = GetLabelIndex(labels, *label);
        site.m_nStoredLine = index;
        site.m_nLine = line;
        site.m_nStart = fields.m_spanLabel.m_nStart;
        site.m_nEnd = fields.m_spanLabel.m_nStart + fields.m_spanLabel.m_nLength;
        site.m_bDefinition = true;
      }
    }
    for (; use < uses.size() && uses[use].m_nStoredLine == index; ++use) {
      CLabelSite site =
          UseSite(text, fields, uses[use], labels.ElementAt(uses[use].m_nLabel).GetName());
      site.m_nLine = line;
      sites.push_back(site);
    }
  }
  return CLabelSites(std::move(sites), labels.GetSize());
}

}  // namespace epromasm
