#include "driver/first_pass.h"

#include <optional>
#include <string>
#include <utility>

#include "common/messages.h"
#include "driver/encode_line.h"
#include "driver/listing.h"
#include "source/numeric.h"

namespace epromasm {

namespace {

// The value of a directive line: the text after its last blank, '$' and
// hexadecimal digits or a decimal number.
int32_t DirectiveValue(std::string_view line) {
  const size_t blank = line.rfind(' ');
  const std::string_view text = blank == std::string_view::npos ? line : line.substr(blank + 1);
  if (!text.empty() && text.front() == '$') {
    bool leadingZero = false;
    return HexToInt(text.substr(1), leadingZero);
  }
  return DecimalToInt(text);
}

enum class Directive { None, Org, Size };

// Directives are found anywhere in the line, exact case, comments too; a line
// with both names is an origin. One search for the dot serves both names.
Directive FindDirective(std::string_view line) {
  bool size = false;
  for (size_t dot = line.find('.'); dot != std::string_view::npos; dot = line.find('.', dot + 1)) {
    const std::string_view rest = line.substr(dot);
    if (rest.starts_with(".ORG")) {
      return Directive::Org;
    }
    size = size || rest.starts_with(".SIZE");
  }
  return size ? Directive::Size : Directive::None;
}

void CarryOutOrigin(CAssembly& run, std::string_view line, int32_t sourceLine,
                    std::optional<int32_t>& origin) {
  const int32_t value = DirectiveValue(line);
  // -1 stood for "no origin" in the assembler's records for so long that
  // sources never use it; it is refused rather than taken.
  if (value == -1) {
    WriteMessageLine(run.m_listing, line);
    WriteMessageLine(run.m_listing, ORIGIN_ERROR_MESSAGE);
    run.m_diagnostics.AddError(sourceLine, ORIGIN_ERROR_MESSAGE);
    return;
  }
  origin = value;
  WriteOriginEcho(run.m_listing, line, value);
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
  std::optional<int32_t> origin;  // set by .ORG, taken by the next stored line
  std::string_view text;
  while (reader.ReadLine(text)) {
    const Directive directive = FindDirective(text);
    if (directive == Directive::Org) {
      CarryOutOrigin(run, text, reader.GetLineNumber(), origin);
      continue;
    }
    if (directive == Directive::Size) {
      CarryOutSize(run, text, reader.GetLineNumber());
      continue;
    }
    if (origin) {
      address = *origin;
      origin.reset();
    }
    CSourceLine line = StoreLine(text, address, reader.GetLineNumber(),
                                 static_cast<int32_t>(run.m_lines.GetSize()), run.m_labels,
                                 run.m_lines.GetTextMemory());
    address = AddToAddress(address, line.GetLength());
    run.m_lines.Add(std::move(line));
  }
}

}  // namespace epromasm
