// The errors and warnings of a run, for the console once the listing is done.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace epromasm {

class CDiagnostics {
 public:
  // `text` is the listing line; its leading blanks are dropped.
  void AddError(int32_t sourceLine, std::string_view text);
  void AddWarning(int32_t sourceLine, std::string_view text);

  int32_t GetErrorCount() const { return m_nErrors; }
  int32_t GetWarningCount() const { return static_cast<int32_t>(m_entries.size()) - m_nErrors; }

  // One "source:line: text" line each, in source-line order, then a summary;
  // nothing when there is nothing to report.
  void Print(std::ostream& out, const std::string& sourceName,
             const std::string& listingName) const;

 private:
  struct CEntry {
    int32_t m_nLine;
    std::string m_strText;
  };
  void Add(int32_t sourceLine, std::string_view text);

  std::vector<CEntry> m_entries;
  int32_t m_nErrors = 0;
};

}  // namespace epromasm
