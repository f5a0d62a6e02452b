// Where a line names a directive: .ORG and .SIZE are found anywhere in a
// line, and such a line is a directive line whatever else it holds.
#pragma once

#include <cstddef>
#include <string_view>

#include "assembly/analysis.h"

namespace epromasm {

// A directive found in a line: which one, and where its name stands.
struct CDirectiveName {
  bool m_bFound = false;
  DirectiveKind m_eKind = DirectiveKind::DIRECTIVE_ORG;
  size_t m_nPosition = 0;
  std::string_view m_strName;
};

inline constexpr std::string_view ORG_NAME = ".ORG";
inline constexpr std::string_view SIZE_NAME = ".SIZE";

// Directives are found anywhere in the line, exact case, comments too; a line
// with both names is an origin. One search for the dot serves both names.
inline CDirectiveName FindDirective(std::string_view line) {
  CDirectiveName size;
  for (size_t dot = line.find('.'); dot != std::string_view::npos; dot = line.find('.', dot + 1)) {
    const std::string_view rest = line.substr(dot);
    if (rest.starts_with(ORG_NAME)) {
      return CDirectiveName{true, DirectiveKind::DIRECTIVE_ORG, dot, ORG_NAME};
    }
    if (!size.m_bFound && rest.starts_with(SIZE_NAME)) {
      size = CDirectiveName{true, DirectiveKind::DIRECTIVE_SIZE, dot, SIZE_NAME};
    }
  }
  return size;
}

}  // namespace epromasm
