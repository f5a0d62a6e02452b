/*
 * Turns the diagnostics that fall on the requested lines into quick fix edits. ListCodeActions
 * picks the diagnostics by line, and AddFixes chooses by topic: a fixed text for the zero form, or
 * the words Nearest finds among the mnemonics or the defined names. Each suggestion goes through
 * QuickFix, which wraps one replacement together with the diagnostic it answers. The document
 * itself is only read; applying an edit is left to the client.
 */
#include "lsp/code_actions.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "encoder/instruction_table.h"
#include "lsp/diagnostics_feature.h"
#include "lsp/listing_text.h"

namespace epromasm {

namespace {

constexpr std::string_view TWO_BYTE_ZERO = "#$00";
constexpr size_t MAX_SUGGESTIONS = 3;

// The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Levenshtein's distance, letters compared without their case.
size_t EditDistance(std::string_view a, std::string_view b) {
  // A single row of the distance table is enough: after round i, row[j] is the distance from the
  // first i letters of a to the first j of b.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous round's row[j - 1], which the inner loop has overwritten by the time it
    // is needed.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const size_t substitution = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The candidates nearest to `word`, nearest first (then in the order
// given), at most three, none farther than half the word's length (two
// for a short word): past that a suggestion is a guess.
std::vector<std::string_view> Nearest(std::string_view word,
                                      const std::vector<std::string_view>& candidates) {
  // For dispaly the limit is 7 / 2 = 3, and display is 2 away, as two swapped letters cost two
  // substitutions.
  const size_t limit = std::max<size_t>(2, word.size() / 2);
  std::vector<std::pair<size_t, std::string_view>> scored;
  for (const std::string_view candidate : candidates) {
    const size_t distance = EditDistance(word, candidate);
    // This comparison is exact while the distance ignores case, so NOP still gets nop at distance
    // 0, but a word is not offered as its own replacement.
    if (distance <= limit && candidate != word) {
      scored.emplace_back(distance, candidate);
    }
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string_view> nearest;
  for (size_t i = 0; i < scored.size() && i < MAX_SUGGESTIONS; ++i) {
    nearest.push_back(scored[i].second);
  }
  return nearest;
}

// A mnemonic can have several rows in the table, so repeats are dropped; the names keep the order
// of their first rows, which decides ties in Nearest.
std::vector<std::string_view> MnemonicNames() {
  std::vector<std::string_view> names;
  for (const InstructionEntry& row : INSTRUCTION_TABLE) {
    if (row.m_eType != AddressingType::EndOfList &&
        std::find(names.begin(), names.end(), row.m_strMnemonic) == names.end()) {
      names.push_back(row.m_strMnemonic);
    }
  }
  return names;
}

std::vector<std::string_view> DefinedNames(const CLabelTable& labels) {
  std::vector<std::string_view> names;
  for (size_t i = 0; i < labels.GetSize(); ++i) {
    const CLabel& label = labels.ElementAt(i);
    if (label.IsDefined() && !label.GetName().empty()) {
      names.push_back(label.GetName());
    }
  }
  return names;
}

CJson QuickFix(const std::string& uri, std::string title, const CJson& diagnostic,
               const CRange& range, std::string_view text, bool preferred) {
  const CJson edit = {{"range", WriteRange(range)}, {"newText", text}};
  return {{"title", std::move(title)},
          {"kind", "quickfix"},
          {"isPreferred", preferred},
          {"diagnostics", CJson::array({diagnostic})},
          {"edit", {{"changes", {{uri, CJson::array({edit})}}}}}};
}

// One fix for each of the nearest words, the nearest preferred.
void AddReplacements(CJson& actions, const std::string& uri, const CJson& diagnostic,
                     const CRange& range, const std::vector<std::string_view>& words) {
  for (size_t i = 0; i < words.size(); ++i) {
    actions.push_back(
        QuickFix(uri, "Change to " + std::string(words[i]), diagnostic, range, words[i], i == 0));
  }
}

void AddFixes(CJson& actions, const CDocument& document, const std::string& uri,
              const CDiagnostic& diagnostic) {
  const CAnalysis& analysis = document.GetAnalysis();
  switch (diagnostic.m_eTopic) {
    case MessageTopic::TOPIC_ZERO_FORM:
      actions.push_back(QuickFix(uri, "Write #$00 for the two-byte form",
                                 ConvertDiagnostic(document, diagnostic),
                                 FindDiagnosticRange(document, diagnostic), TWO_BYTE_ZERO, true));
      break;
    case MessageTopic::TOPIC_UNKNOWN_MNEMONIC: {
      // Source lines in a diagnostic count from 1, the document's lines from 0.
      const auto line = static_cast<uint32_t>(diagnostic.m_nSourceLine - 1);
      const std::string_view mnemonic = document.GetLine(line).substr(
          diagnostic.m_nColumnStart, diagnostic.m_nColumnEnd - diagnostic.m_nColumnStart);
      AddReplacements(actions, uri, ConvertDiagnostic(document, diagnostic),
                      FindDiagnosticRange(document, diagnostic),
                      Nearest(mnemonic, MnemonicNames()));
      break;
    }
    case MessageTopic::TOPIC_UNDEFINED_LABEL: {
      // The line's names that no line defines.
      const CLabelSites& sites = document.GetLabelSites();
      const std::optional<size_t> storedLine =
          document.FindStoredLine(static_cast<uint32_t>(diagnostic.m_nSourceLine - 1));
      if (!storedLine) {
        break;
      }
      const std::pair<size_t, size_t> range = sites.FindLineSites(*storedLine);
      const std::vector<std::string_view> names = DefinedNames(analysis.m_labels);
      for (size_t i = range.first; i < range.second; ++i) {
        const CLabelSite& site = sites.GetSites()[i];
        // Skips names that are defined at this site or resolve to a definition, so only the
        // unresolved ones get suggestions.
        if (site.m_bDefinition || site.m_nDefinition != CLabelSite::NO_DEFINITION) {
          continue;
        }
        // The range is the site's own, not the diagnostic's, so two undefined names on a line each
        // get edits in their own place.
        AddReplacements(actions, uri, ConvertDiagnostic(document, diagnostic),
                        document.MakeRange(site.m_nLine, site.m_nStart, site.m_nEnd),
                        Nearest(analysis.m_labels.ElementAt(site.m_nLabel).GetName(), names));
      }
      break;
    }
    case MessageTopic::TOPIC_OTHER:
      break;
  }
}

}  // namespace

CJson ListCodeActions(const CDocument& document, const std::string& uri, const CRange& range,
                      bool quickFixWanted) {
  CJson actions = CJson::array();
  if (!quickFixWanted) {
    return actions;
  }
  const uint32_t first = document.FindPlace(range.m_start).m_nLine;
  // An end at or beyond the line count has no line to look up, so the range is left open and takes
  // in the diagnostics from first onwards.
  const uint32_t last = range.m_end.m_nLine >= document.GetProtocolLineCount()
                            ? UINT32_MAX
                            : document.FindPlace(range.m_end).m_nLine;
  for (const CDiagnostic& diagnostic : FindDocumentDiagnostics(document)) {
    const int64_t line = int64_t{diagnostic.m_nSourceLine} - 1;
    if (line >= first && line <= last) {
      AddFixes(actions, document, uri, diagnostic);
    }
  }
  return actions;
}

}  // namespace epromasm
