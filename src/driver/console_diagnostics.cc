/*
 * Prints an analysis's diagnostics on the console's error stream, one line each and then a
 * summary, passing file names and message texts through EscapeControls so that control bytes in
 * them do not reach the terminal.
 */
#include "driver/console_diagnostics.h"

#include "common/hex.h"

namespace epromasm {

std::string EscapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for one below 0x20;
    // unsigned, UTF-8 text goes through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      escaped += "\\x" + FormatHex(byte, 2);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

void PrintDiagnostics(CConsole& console, const CAnalysis& analysis, const std::string& sourceName,
                      const std::string& listingName, bool imagesWithheld) {
  if (analysis.m_diagnostics.empty()) {
    return;
  }
  const std::string file = EscapeControls(sourceName);
  std::string line;
  for (const CDiagnostic& diagnostic : analysis.m_diagnostics) {
    // The source as the command line named it; an included file by the
    // path it was found by.
    if (diagnostic.m_nVisit == 0) {
      line.assign(file);
    } else {
      line.assign(EscapeControls(analysis.PathOfVisit(diagnostic.m_nVisit)));
    }
    // The stored column counts from 0, so a start of 4 prints as 5. A newline within the text is
    // escaped, which keeps each diagnostic on one line.
    line.append(":")
        .append(std::to_string(diagnostic.m_nSourceLine))
        .append(":")
        .append(std::to_string(diagnostic.m_nColumnStart + 1))
        .append(diagnostic.m_eSeverity == Severity::SEVERITY_ERROR ? ": error: " : ": warning: ")
        .append(EscapeControls(diagnostic.m_strText))
        .append("\n");
    console.Err(line);
  }
  console.Err(file + ": " + std::to_string(analysis.m_nErrors) + " error(s) and " +
              std::to_string(analysis.m_nWarnings) + " warning(s); see " +
              EscapeControls(listingName) + (imagesWithheld ? "; no images written\n" : "\n"));
}

}  // namespace epromasm
