#include "lsp/navigation.h"

#include <algorithm>

#include "assembly/analysis.h"
#include "encoder/assemble.h"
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
         found->IsDefined() && probe.m_labels.GetRefs(*found).size() == 1 &&
         probe.m_labels.GetSize() == 1;
}

const CLabelSite* FindSiteAt(const CDocument& document, CPosition position) {
  return document.GetLabelSites().FindSiteAt(position.m_nLine, document.FindByteColumnOf(position));
}

CRange SiteRange(const CDocument& document, const CLabelSite& site) {
  return document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd);
}

// A use's new text: the name, when the encoder takes the renamed argument
// with the row it has now; else '#' and the name (after ldj a bare name is
// an address only when it starts with a letter, and with '#' it is the same
// address in the same two bytes); nothing when neither keeps the row.
std::optional<std::string> NewText(const CDocument& document, const CLabelSite& site,
                                   std::string_view newName) {
  const std::string name(newName);
  if (site.m_bDefinition) {
    return name;
  }
  const std::string_view text = document.GetAnalysis().GetLineText(site.m_nStoredLine);
  const CLineFields fields = TokenizeLine(text);
  const std::string_view mnemonic = fields.m_spanMnemonic.Of(text);
  const InstructionEntry* row = FindRowFor(mnemonic, fields.m_spanArgument.Of(text));
  const std::string_view before =
      text.substr(fields.m_spanArgument.m_nStart, site.m_nStart - fields.m_spanArgument.m_nStart);
  for (const std::string& candidate : {name, "#" + name}) {
    if (FindRowFor(mnemonic, std::string(before) + candidate) == row) {
      return candidate;
    }
    if (!before.empty()) {
      break;  // the '#' is there already
    }
  }
  return std::nullopt;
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
    const std::optional<std::string> text = NewText(document, found, newName);
    if (!text) {
      return CReply::Error(
          LSP_ERROR_INVALID_PARAMS,
          shown + " would change how line " + std::to_string(found.m_nLine + 1) + " is encoded");
    }
    edits.push_back({{"range", WriteRange(SiteRange(document, found))}, {"newText", *text}});
  }
  return CReply::Result({{"changes", {{uri, std::move(edits)}}}});
}

}  // namespace epromasm
