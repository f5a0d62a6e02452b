#include "driver/first_pass.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "common/messages.h"
#include "driver/encode_line.h"
#include "driver/listing.h"
#include "source/numeric.h"

namespace epromasm {

namespace {

enum class Directive { None, Org, Size };

// A directive found in a line: which one, and where its name stands.
struct CDirectiveName {
  Directive m_eKind = Directive::None;
  size_t m_nPosition = 0;
  std::string_view m_strName;
};

constexpr std::string_view ORG_NAME = ".ORG";
constexpr std::string_view SIZE_NAME = ".SIZE";

// Directives are found anywhere in the line, exact case, comments too; a line
// with both names is an origin. One search for the dot serves both names.
CDirectiveName FindDirective(std::string_view line) {
  CDirectiveName size;
  for (size_t dot = line.find('.'); dot != std::string_view::npos; dot = line.find('.', dot + 1)) {
    const std::string_view rest = line.substr(dot);
    if (rest.starts_with(ORG_NAME)) {
      return CDirectiveName{Directive::Org, dot, ORG_NAME};
    }
    if (size.m_eKind == Directive::None && rest.starts_with(SIZE_NAME)) {
      size = CDirectiveName{Directive::Size, dot, SIZE_NAME};
    }
  }
  return size;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The word right after the directive's name: blanks skipped, then up to the
// next blank, ';' or the end of the line.
std::string_view ValueWord(std::string_view line, const CDirectiveName& directive) {
  size_t start = directive.m_nPosition + directive.m_strName.size();
  while (start < line.size() && IsBlank(line[start])) {
    ++start;
  }
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != ';') {
    ++end;
  }
  return line.substr(start, end - start);
}

// Echoes the directive line and reads its value; a value that is no number
// changes nothing and is reported. Text before the name is carried out as
// ever but reported: it may be an instruction that is lost.
std::optional<int32_t> ReadDirective(CAssembly& run, std::string_view line,
                                     const CDirectiveName& directive, int32_t sourceLine) {
  WriteMessageLine(run.m_listing, line);
  const std::string_view before = line.substr(0, directive.m_nPosition);
  if (!std::all_of(before.begin(), before.end(), IsBlank)) {
    const std::string warning = TextBeforeDirectiveMessage(directive.m_strName);
    WriteMessageLine(run.m_listing, warning);
    run.m_diagnostics.AddWarning(sourceLine, warning);
  }
  const std::string_view word = ValueWord(line, directive);
  if (word.empty() || !IsNumber(word)) {
    const std::string error = word.empty() ? DirectiveNoValueMessage(directive.m_strName)
                                           : DirectiveNotANumberMessage(directive.m_strName, word);
    WriteMessageLine(run.m_listing, error);
    run.m_diagnostics.AddError(sourceLine, error);
    return std::nullopt;
  }
  if (word.front() == '$') {
    bool leadingZero = false;
    return HexToInt(word.substr(1), leadingZero);
  }
  return DecimalToInt(word);
}

void CarryOutOrigin(CAssembly& run, std::string_view line, const CDirectiveName& directive,
                    int32_t sourceLine, std::optional<int32_t>& origin) {
  const std::optional<int32_t> value = ReadDirective(run, line, directive, sourceLine);
  if (!value) {
    return;
  }
  // -1 stood for "no origin" in the assembler's records for so long that
  // sources never use it; it is refused rather than taken.
  if (*value == -1) {
    WriteMessageLine(run.m_listing, ORIGIN_ERROR_MESSAGE);
    run.m_diagnostics.AddError(sourceLine, ORIGIN_ERROR_MESSAGE);
    return;
  }
  origin = *value;
  WriteOriginEcho(run.m_listing, *value);
}

void CarryOutSize(CAssembly& run, std::string_view line, const CDirectiveName& directive,
                  int32_t sourceLine) {
  const std::optional<int32_t> value = ReadDirective(run, line, directive, sourceLine);
  if (!value) {
    return;
  }
  if (*value == EPROM_DEFAULT_SIZE || *value == EPROM_LARGE_SIZE) {
    run.m_nEpromSize = *value;
    WriteSizeEcho(run.m_listing, *value);
    return;
  }
  const std::string message = SizeErrorMessage(*value, run.m_nEpromSize);
  WriteMessageLine(run.m_listing, message);
  run.m_diagnostics.AddError(sourceLine, message);
}

}  // namespace

void RunFirstPass(CAssembly& run, CSourceReader& reader) {
  int32_t address = 0;
  std::optional<int32_t> origin;  // set by .ORG, taken by the next stored line
  std::string_view text;
  while (reader.ReadLine(text)) {
    const CDirectiveName directive = FindDirective(text);
    if (directive.m_eKind == Directive::Org) {
      CarryOutOrigin(run, text, directive, reader.GetLineNumber(), origin);
      continue;
    }
    if (directive.m_eKind == Directive::Size) {
      CarryOutSize(run, text, directive, reader.GetLineNumber());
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
