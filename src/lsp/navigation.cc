#include "lsp/navigation.h"

#include <algorithm>

#include "assembly/analysis.h"
#include "source/characters.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool FollowsTheRules(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), IsWhiteSpace) &&
         name.find_first_of("[]") == std::string_view::npos &&
         std::string_view(";$#").find(name.front()) == std::string_view::npos &&
         !name.ends_with(':') && std::any_of(name.begin(), name.end(), IsLetter);
}

// The assembler's own word on the name: a line defining it and a line using
// it assemble to that label, its use recorded, without a message. A name
// holding a directive's name would make both lines directives instead.
bool AssemblesAsLabel(std::string_view name) {
  const std::string label(name);
  const CAnalysis probe = Analyse(label + ":\tnop\n\tjmp " + label + "\n");
  const CLabel* found = probe.m_labels.FindLabel(name);
  return probe.m_directives.empty() && probe.m_diagnostics.empty() && found != nullptr &&
         found->IsDefined() && found->GetRefs().size() == 1 && probe.m_labels.GetSize() == 1;
}

const CLabelSite* FindSiteAt(const CDocument& document, CPosition position) {
  return document.GetLabelSites().FindSiteAt(position.m_nLine, document.FindByteColumnOf(position));
}

CRange SiteRange(const CDocument& document, const CLabelSite& site) {
  return document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd);
}

// A bare name after ldj is read as an address only when it starts with a
// letter; with '#' it is the same address in the same two bytes.
std::string NewText(const CLabelSite& site, std::string_view newName) {
  if (site.m_bBareAddress && !IsLetter(newName.front())) {
    return "#" + std::string(newName);
  }
  return std::string(newName);
}

}  // namespace

bool IsValidLabelName(std::string_view name) {
  return FollowsTheRules(name) && AssemblesAsLabel(name);
}

CJson FindDefinition(const CDocument& document, const std::string& uri, CPosition position) {
  const CLabelSite* site = FindSiteAt(document, position);
  if (site == nullptr) {
    return nullptr;
  }
  const CLabelSite* definition = document.GetLabelSites().FindDefinitionOf(site->m_nLabel);
  if (definition == nullptr) {
    return nullptr;
  }
  return WriteLocation(uri, SiteRange(document, *definition));
}

CJson FindReferences(const CDocument& document, const std::string& uri, CPosition position,
                     bool withDefinitions) {
  const CLabelSite* site = FindSiteAt(document, position);
  if (site == nullptr) {
    return nullptr;
  }
  const CLabelSites& sites = document.GetLabelSites();
  CJson locations = CJson::array();
  for (const size_t index : sites.GetSitesOf(site->m_nLabel)) {
    const CLabelSite& found = sites.GetSites()[index];
    if (withDefinitions || !found.m_bDefinition) {
      locations.push_back(WriteLocation(uri, SiteRange(document, found)));
    }
  }
  return locations;
}

CJson PrepareRenameAt(const CDocument& document, CPosition position) {
  const CLabelSite* site = FindSiteAt(document, position);
  if (site == nullptr) {
    return nullptr;
  }
  const std::string_view name = document.GetAnalysis().m_labels.ElementAt(site->m_nLabel).GetName();
  return {{"range", WriteRange(SiteRange(document, *site))}, {"placeholder", name}};
}

CReply RenameLabel(const CDocument& document, const std::string& uri, CPosition position,
                   std::string_view newName) {
  const CLabelSite* site = FindSiteAt(document, position);
  if (site == nullptr) {
    return CReply::Result(nullptr);
  }
  const CLabelTable& labels = document.GetAnalysis().m_labels;
  const std::string shown(newName);
  if (!IsValidLabelName(newName)) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, shown + " is not a valid label name");
  }
  const CLabel* existing = labels.FindLabel(newName);
  if (existing != nullptr && GetLabelIndex(labels, *existing) != site->m_nLabel) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, shown + " already names a label");
  }
  const CLabelSites& sites = document.GetLabelSites();
  CJson edits = CJson::array();
  for (const size_t index : sites.GetSitesOf(site->m_nLabel)) {
    const CLabelSite& found = sites.GetSites()[index];
    edits.push_back(
        {{"range", WriteRange(SiteRange(document, found))}, {"newText", NewText(found, newName)}});
  }
  return CReply::Result({{"changes", {{uri, std::move(edits)}}}});
}

}  // namespace epromasm
