#include "driver/first_pass.h"

#include <string>
#include <utility>

#include "driver/listing.h"
#include "source/numeric.h"

namespace {

// The value of a directive line: the text after its last blank, '$' and
// hexadecimal digits or a decimal number.
int32_t DirectiveValue(std::string_view line) {
  const size_t blank = line.rfind(' ');
  const std::string_view text = blank == std::string_view::npos ? line : line.substr(blank + 1);
  if (!text.empty() && text.front() == '$') {
    int32_t leadingZero = 0;
    return HexToInt(text.substr(1), leadingZero);
  }
  return DecimalToInt(text);
}

enum DirectiveKind { DIRECTIVE_NONE, DIRECTIVE_ORG, DIRECTIVE_SIZE };

// Directives are found anywhere in the line, exact case, comments too; a line
// with both names is an origin. One search for the dot serves both names.
DirectiveKind FindDirective(std::string_view line) {
  bool size = false;
  for (size_t dot = line.find('.'); dot != std::string_view::npos; dot = line.find('.', dot + 1)) {
    const std::string_view rest = line.substr(dot);
    if (rest.starts_with(".ORG")) {
      return DIRECTIVE_ORG;
    }
    size = size || rest.starts_with(".SIZE");
  }
  return size ? DIRECTIVE_SIZE : DIRECTIVE_NONE;
}

void CarryOutOrigin(CAssembly& run, std::string_view line, int32_t sourceLine, int32_t& origin,
                    bool& originPending) {
  const int32_t value = DirectiveValue(line);
  // -1 is what a record holds for "no origin here", so the rows and the
  // image could never follow the labels there: refuse it.
  if (value == -1) {
    WriteMessageLine(run.m_listing, line);
    WriteMessageLine(run.m_listing, ORIGIN_ERROR_MESSAGE);
    run.m_diagnostics.AddError(sourceLine, ORIGIN_ERROR_MESSAGE);
    return;
  }
  origin = value;
  originPending = true;
  WriteOriginEcho(run.m_listing, line, origin);
}

void CarryOutSize(CAssembly& run, std::string_view line, int32_t sourceLine) {
  const int32_t value = DirectiveValue(line);
  if (value == EPROM_DEFAULT_SIZE || value == EPROM_LARGE_SIZE) {
    run.m_nEpromSize = value;
    WriteSizeEcho(run.m_listing, line, value);
    return;
  }
  const std::string message = SizeErrorMessage(value, run.m_nEpromSize);
  WriteMessageLine(run.m_listing, line);
  WriteMessageLine(run.m_listing, message);
  run.m_diagnostics.AddError(sourceLine, message);
}

}  // namespace

void RunFirstPass(CAssembly& run, CSourceReader& reader) {
  int32_t address = 0;
  int32_t origin = 0;
  bool originPending = false;
  std::string_view text;
  while (reader.ReadLine(text)) {
    const DirectiveKind directive = FindDirective(text);
    if (directive == DIRECTIVE_ORG) {
      CarryOutOrigin(run, text, reader.GetLineNumber(), origin, originPending);
      continue;
    }
    if (directive == DIRECTIVE_SIZE) {
      CarryOutSize(run, text, reader.GetLineNumber());
      continue;
    }
    if (originPending) {
      address = origin;
    }
    const int32_t lineIndex = run.m_lines.GetSize();
    CSourceLine line(text, run.m_labels, lineIndex, address, originPending ? origin : -1);
    address = AddToAddress(address, line.GetLength());
    run.m_lines.Add(std::move(line));
    run.m_sourceLineNumbers.push_back(reader.GetLineNumber());
    originPending = false;
  }
}
