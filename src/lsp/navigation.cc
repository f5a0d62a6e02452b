#include "lsp/navigation.h"

#include <algorithm>
#include <cerrno>
#include <map>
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
  return document.GetLabelSites().FindSiteAt(place.m_nLine, place.m_nColumn, document.GetVisit());
}

uint32_t FileOf(const CDocument& document, const CLabelSite& site) {
  return document.GetProgram()->FileOfVisit(site.m_nVisit);
}

CRange SiteRange(const CDocument& document, const CLabelSite& site) {
  return document.MakeRangeIn(FileOf(document, site), site.m_nLine, site.m_nStart, site.m_nEnd);
}

// The URI of the site's file: the document's own as the client named it.
const std::string& SiteUri(const CDocument& document, const std::string& uri,
                           const CLabelSite& site) {
  const uint32_t file = FileOf(document, site);
  return file == document.GetFile() ? uri : document.GetProgram()->GetUri(file);
}

// A file included more than once holds each name once: its later visits'
// sites are at the places of its first's.
bool IsRepeated(const CDocument& document, const CLabelSite& site) {
  if (document.GetProgram()->IsSingleFile()) {
    return false;
  }
  const std::optional<uint32_t> first = document.GetProgram()->FirstVisitOf(FileOf(document, site));
  return first && *first != site.m_nVisit;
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

// The text with the edits made, each a byte range and its text; `edits`
// in text order.
struct CByteEdit {
  size_t m_nOffset;  // in its file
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

// The program again with each file's edits made, read from the same places
// as before: every path an include line found gives that file's renamed
// text, every other one nothing.
CAnalysis AnalyseRenamed(const CProgramAnalysis& program,
                         const std::vector<std::vector<CByteEdit>>& edits) {
  const CAnalysis& analysis = program.GetAnalysis();
  std::vector<std::string> texts;
  texts.reserve(analysis.m_files.size());
  for (size_t file = 0; file < analysis.m_files.size(); ++file) {
    texts.push_back(ApplyEdits(program.GetFileText(static_cast<uint32_t>(file)), edits[file]));
  }
  if (analysis.m_includes.empty()) {
    return Analyse(std::move(texts[0]));
  }
  std::map<std::string, uint32_t> found;
  for (const CIncludeLine& include : analysis.m_includes) {
    if (include.m_nFile >= 0) {
      found.emplace(include.m_strPath, static_cast<uint32_t>(include.m_nFile));
    }
  }
  CProgramSource source = program.GetSource();
  source.m_strText = texts[0];
  source.m_reader = [&found, &texts, &analysis](const std::string& path) {
    const auto at = found.find(path);
    if (at == found.end()) {
      return CFileContents{ENOENT, {}, {}};
    }
    return CFileContents{0, texts[at->second], analysis.m_files[at->second].m_strIdentity};
  };
  return Analyse(std::move(source));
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
  return WriteLocation(SiteUri(document, uri, *definition), SiteRange(document, *definition));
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
    if ((withDefinitions || !found.m_bDefinition) && !IsRepeated(document, found)) {
      locations.push_back(WriteLocation(SiteUri(document, uri, found), SiteRange(document, found)));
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
  const CProgramAnalysis& program = *document.GetProgram();
  // Each file's edits, by URI for the client and as bytes for the check.
  std::map<std::string, CJson> edits;
  std::vector<std::vector<CByteEdit>> byteEdits(analysis.m_files.size());
  for (const size_t index : sites.GetSitesOf(site->m_nLabel)) {
    const CLabelSite& found = sites.GetSites()[index];
    if (IsRepeated(document, found)) {
      continue;
    }
    const uint32_t file = FileOf(document, found);
    std::string text = NewText(document, found, newName);
    CJson& fileEdits = edits[SiteUri(document, uri, found)];
    fileEdits.push_back({{"range", WriteRange(SiteRange(document, found))}, {"newText", text}});
    byteEdits[file].push_back(
        CByteEdit{found.m_nLineOffset - analysis.m_files[file].m_range.m_nOffset + found.m_nStart,
                  size_t{found.m_nEnd} - found.m_nStart, std::move(text)});
  }
  // The sites of one file are in its text order but for its own includes'
  // lines, which are another file's.
  for (std::vector<CByteEdit>& fileEdits : byteEdits) {
    std::sort(fileEdits.begin(), fileEdits.end(),
              [](const CByteEdit& a, const CByteEdit& b) { return a.m_nOffset < b.m_nOffset; });
  }
  // The renamed program must read back as this one, the name aside: a name
  // that reads as more than one item, or as another operand, would change
  // its bytes.
  const CAnalysis renamed = AnalyseRenamed(program, byteEdits);
  if (const std::optional<size_t> line =
          FindChangedLine(analysis, renamed, site->m_nLabel, newName)) {
    std::string where;
    if (*line < analysis.m_lines.GetSize()) {
      const uint32_t visit = analysis.VisitOfLine(*line);
      where = std::to_string(analysis.m_lines.ElementAt(*line).GetSourceLine());
      if (analysis.m_visits[visit].m_nFile != document.GetFile()) {
        where += " of " + analysis.PathOfVisit(visit);
      }
    } else {
      where = std::to_string(site->m_nLine + 1);
    }
    return CReply::Error(LSP_ERROR_INVALID_PARAMS,
                         shown + " would change how line " + where + " is encoded");
  }
  CJson changes = CJson::object();
  for (auto& [fileUri, fileEdits] : edits) {
    changes[fileUri] = std::move(fileEdits);
  }
  return CReply::Result({{"changes", std::move(changes)}});
}

}  // namespace epromasm
