#include "lsp/label_sites.h"

#include <algorithm>
#include <map>
#include <span>
#include <utility>

#include "encoder/data_lines.h"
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
    for (const CLabelRef& ref : labels.GetRefs(labels.ElementAt(label))) {
      uses.push_back(CUse{static_cast<size_t>(ref.m_nLine), label});
    }
  }
  std::stable_sort(uses.begin(), uses.end(),
                   [](const CUse& a, const CUse& b) { return a.m_nStoredLine < b.m_nStoredLine; });
  return uses;
}

CLabelSite SiteOf(size_t label, size_t storedLine, uint32_t line, size_t start, size_t length,
                  bool definition) {
  CLabelSite site;
  site.m_nLabel = label;
  site.m_nStoredLine = storedLine;
  site.m_nLine = line;
  site.m_nStart = static_cast<uint32_t>(start);
  site.m_nEnd = static_cast<uint32_t>(start + length);
  site.m_bDefinition = definition;
  return site;
}

// An instruction's use: the encoder reads the name after the argument's
// '#', or the whole argument.
CLabelSite InstructionUseSite(std::string_view text, const CLineFields& fields, const CUse& use,
                              std::string_view name, uint32_t line) {
  const std::string_view argument = fields.m_spanArgument.Of(text);
  const size_t hash = argument.starts_with('#') ? 1 : 0;
  if (argument.substr(hash) != name) {
    return SiteOf(use.m_nLabel, use.m_nStoredLine, line, fields.m_spanArgument.m_nStart,
                  argument.size(), false);
  }
  return SiteOf(use.m_nLabel, use.m_nStoredLine, line, fields.m_spanArgument.m_nStart + hash,
                name.size(), false);
}

// A .BYTE line's uses, one per name item, from the encoder's own reading of
// the items. Asked with no label known, it reads every name and goes on to
// the first item that is no number; the uses the table recorded are, for
// each label, its first items among those.
void AddByteUseSites(std::string_view text, const CLineFields& fields, std::span<const CUse> uses,
                     const CLabelTable& labels, uint32_t line, std::vector<CLabelSite>& sites) {
  std::map<size_t, size_t> left;
  for (const CUse& use : uses) {
    ++left[use.m_nLabel];
  }
  const CByteEncoding bytes = EncodeBytes(
      fields.m_spanArgument.Of(text), [](std::string_view) { return std::optional<int32_t>(); });
  for (const CByteUse& item : bytes.m_uses) {
    const CLabel* label = labels.FindLabel(item.m_strName);
    const auto count = label == nullptr ? left.end() : left.find(GetLabelIndex(labels, *label));
    if (count != left.end() && count->second > 0) {
      --count->second;
      sites.push_back(SiteOf(count->first, uses.front().m_nStoredLine, line,
                             static_cast<size_t>(item.m_strName.data() - text.data()),
                             item.m_strName.size(), false));
    }
  }
}

void AddUseSites(std::string_view text, const CLineFields& fields, std::span<const CUse> uses,
                 const CLabelTable& labels, uint32_t line, std::vector<CLabelSite>& sites) {
  if (DataLineOf(fields.m_spanMnemonic.Of(text)) == DataLine::DATA_BYTE) {
    AddByteUseSites(text, fields, uses, labels, line, sites);
    return;
  }
  for (const CUse& use : uses) {
    sites.push_back(
        InstructionUseSite(text, fields, use, labels.ElementAt(use.m_nLabel).GetName(), line));
  }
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
  // By name: the table keeps its entries in blocks, so addresses of two
  // entries say nothing of their distance.
  return labels.FindIndex(label.GetName());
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
        sites.push_back(SiteOf(GetLabelIndex(labels, *label), index, line,
                               fields.m_spanLabel.m_nStart, name.size(), true));
      }
    }
    const size_t first = use;
    while (use < uses.size() && uses[use].m_nStoredLine == index) {
      ++use;
    }
    if (use > first) {
      AddUseSites(text, fields, std::span<const CUse>(uses).subspan(first, use - first), labels,
                  line, sites);
    }
  }
  return CLabelSites(std::move(sites), labels.GetSize());
}

}  // namespace epromasm
