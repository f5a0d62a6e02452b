#include "lsp/navigation.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "assembly/analysis.h"
#include "source/characters.h"

namespace epromasm {

namespace {

// What an operand or a value reads as an operator of an expression: a name
// holding one would be read as an expression wherever it is not yet known.
constexpr std::string_view OPERATOR_CHARACTERS = "+-*/%<>&|^~()";

bool FollowsTheRules(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), IsWhiteSpace) &&
         name.find_first_of(OPERATOR_CHARACTERS) == std::string_view::npos &&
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
  const CLinePlace place = document.FindPlace(position);
  return document.GetLabelSites().FindSiteAt(place.m_nLine, place.m_nColumn);
}

CRange SiteRange(const CDocument& document, const CLabelSite& site) {
  return document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd);
}

// A use's new text: the name; after a bare ldj a name is an address only
// when it starts with a letter, and with '#' it is the same address in the
// same two bytes. (A name inside an expression needs none: ldj takes every
// expression as its address.)
std::string NewText(const CDocument& document, const CLabelSite& site, std::string_view newName) {
  std::string name(newName);
  if (site.m_bDefinition || IsLetter(name.front())) {
    return name;
  }
  const CAnalysis& analysis = document.GetAnalysis();
  const CLabelRef& ref = analysis.m_labels.RefAt(site.m_nRef);
  const std::string_view text = std::string_view(*analysis.m_pText).substr(site.m_nLineOffset);
  const bool alone =
      site.m_nStart > 0 && IsBlank(text[site.m_nStart - 1]) &&
      (site.m_nEnd >= text.size() || IsWhiteSpace(text[site.m_nEnd]) || text[site.m_nEnd] == ';');
  return ref.m_eKind == RefKind::REF_LDJ && alone ? "#" + name : name;
}

// The first stored line that the renamed text assembles otherwise than
// the text: other bytes, another status, another message, other uses; the
// line count when every line is the same but the labels are not. Nothing
// when the program is the same but for the name.
std::optional<size_t> FindChangedLine(const CAnalysis& before, const CAnalysis& after,
                                      size_t renamed, std::string_view newName) {
  const CSourceLineArray& old = before.m_lines;
  const CSourceLineArray& now = after.m_lines;
  if (old.GetSize() != now.GetSize() || before.m_directives.size() != after.m_directives.size()) {
    return std::min(old.GetSize(), now.GetSize());
  }
  for (size_t i = 0; i < old.GetSize(); ++i) {
    const CLineMessage* a = old.GetMessage(i);
    const CLineMessage* b = now.GetMessage(i);
    const std::span<const uint8_t> codeA = old.GetCode(i);
    const std::span<const uint8_t> codeB = now.GetCode(i);
    if (old.ElementAt(i).GetStatus() != now.ElementAt(i).GetStatus() ||
        (a == nullptr) != (b == nullptr) ||
        (a != nullptr && (a->m_message.m_eCategory != b->m_message.m_eCategory ||
                          a->m_message.m_eTopic != b->m_message.m_eTopic)) ||
        !std::equal(codeA.begin(), codeA.end(), codeB.begin(), codeB.end())) {
      return i;
    }
  }
  const CLabelTable& labelsA = before.m_labels;
  const CLabelTable& labelsB = after.m_labels;
  if (labelsA.GetSize() != labelsB.GetSize() || labelsA.GetRefCount() != labelsB.GetRefCount() ||
      labelsA.GetDefinitionCount() != labelsB.GetDefinitionCount()) {
    return old.GetSize();
  }
  for (size_t i = 0; i < labelsA.GetSize(); ++i) {
    const std::string_view name = i == renamed ? newName : labelsA.ElementAt(i).GetName();
    if (labelsB.ElementAt(i).GetName() != name) {
      return old.GetSize();
    }
  }
  for (size_t i = 0; i < labelsA.GetRefCount(); ++i) {
    const CLabelRef& a = labelsA.RefAt(i);
    const CLabelRef& b = labelsB.RefAt(i);
    if (a.m_nLabel != b.m_nLabel || a.m_nLine != b.m_nLine || a.m_eKind != b.m_eKind ||
        a.m_bBackward != b.m_bBackward) {
      return static_cast<size_t>(a.m_nLine);
    }
  }
  return std::nullopt;
}

// The text with the edits made, each a byte range of a line and its text;
// `edits` in text order.
struct CByteEdit {
  size_t m_nOffset;
  size_t m_nLength;
  std::string m_strText;
};

std::string ApplyEdits(std::string_view text, const std::vector<CByteEdit>& edits) {
  std::string result;
  size_t done = 0;
  for (const CByteEdit& edit : edits) {
    result.append(text.substr(done, edit.m_nOffset - done)).append(edit.m_strText);
    done = edit.m_nOffset + edit.m_nLength;
  }
  return result.append(text.substr(done));
}

}  // namespace

bool IsValidLabelName(std::string_view name) {
  return FollowsTheRules(name) && AssemblesAsLabel(name);
}

CJson FindDefinition(const CDocument& document, const std::string& uri, CPosition position) {
  const CLabelSite* site = FindSiteAt(document, position);
  if (site == nullptr || site->m_nDefinition == CLabelSite::NO_DEFINITION) {
    return nullptr;
  }
  const CLabelSite* definition = document.GetLabelSites().FindDefinitionSite(site->m_nDefinition);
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
  const CAnalysis& analysis = document.GetAnalysis();
  const CLabelTable& labels = analysis.m_labels;
  const std::string shown(newName);
  if (!IsValidLabelName(newName)) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, shown + " is not a valid label name");
  }
  const CLabel* existing = labels.FindLabel(newName);
  if (existing != nullptr && existing->GetName() != labels.ElementAt(site->m_nLabel).GetName()) {
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, shown + " already names a label");
  }
  const CLabelSites& sites = document.GetLabelSites();
  CJson edits = CJson::array();
  std::vector<CByteEdit> byteEdits;
  for (const size_t index : sites.GetSitesOf(site->m_nLabel)) {
    const CLabelSite& found = sites.GetSites()[index];
    std::string text = NewText(document, found, newName);
    edits.push_back({{"range", WriteRange(SiteRange(document, found))}, {"newText", text}});
    byteEdits.push_back(CByteEdit{found.m_nLineOffset + found.m_nStart,
                                  size_t{found.m_nEnd} - found.m_nStart, std::move(text)});
  }
  // The renamed program must read back as this one, the name aside: a name
  // that reads as more than one item, or as another operand, would change
  // its bytes.
  const CAnalysis renamed = Analyse(ApplyEdits(*analysis.m_pText, byteEdits));
  if (const std::optional<size_t> line =
          FindChangedLine(analysis, renamed, site->m_nLabel, newName)) {
    const int32_t number = *line < analysis.m_lines.GetSize()
                               ? analysis.m_lines.ElementAt(*line).GetSourceLine()
                               : static_cast<int32_t>(site->m_nLine + 1);
    return CReply::Error(LSP_ERROR_INVALID_PARAMS, shown + " would change how line " +
                                                       std::to_string(number) + " is encoded");
  }
  return CReply::Result({{"changes", {{uri, std::move(edits)}}}});
}

}  // namespace epromasm
