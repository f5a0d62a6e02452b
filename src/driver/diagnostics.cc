#include "driver/diagnostics.h"

#include <algorithm>

namespace epromasm {

void CDiagnostics::Add(int32_t sourceLine, std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  text.remove_prefix(start == std::string_view::npos ? text.size() : start);
  m_entries.push_back(CEntry{sourceLine, std::string(text)});
}

void CDiagnostics::AddError(int32_t sourceLine, std::string_view text) {
  Add(sourceLine, text);
  ++m_nErrors;
}

void CDiagnostics::AddWarning(int32_t sourceLine, std::string_view text) {
  Add(sourceLine, text);
}

void CDiagnostics::Print(std::ostream& out, const std::string& sourceName,
                         const std::string& listingName) const {
  if (m_entries.empty()) {
    return;
  }
  // Directives are reported as they are read, lines as they are listed:
  // a stable sort by line number puts them in the source's order and keeps
  // the messages of one line in the listing's.
  std::vector<const CEntry*> ordered;
  for (const CEntry& entry : m_entries) {
    ordered.push_back(&entry);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const CEntry* a, const CEntry* b) { return a->m_nLine < b->m_nLine; });
  for (const CEntry* entry : ordered) {
    out << sourceName << ':' << entry->m_nLine << ": " << entry->m_strText << '\n';
  }
  out << sourceName << ": " << GetErrorCount() << " error(s) and " << GetWarningCount()
      << " warning(s); see " << listingName << '\n';
}

}  // namespace epromasm
