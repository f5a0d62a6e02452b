#include "driver/diagnostics.h"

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
  for (const CEntry& entry : m_entries) {
    out << sourceName << ':' << entry.m_nLine << ": " << entry.m_strText << '\n';
  }
  out << sourceName << ": " << GetErrorCount() << " error(s) and " << GetWarningCount()
      << " warning(s); see " << listingName << '\n';
}

}  // namespace epromasm
