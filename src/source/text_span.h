// A piece of a line's text, as offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace epromasm {

// A piece of a line's text, as offsets, so that it stays valid when the
// text is copied.
struct CTextSpan {
  uint32_t m_nStart = 0;
  uint32_t m_nLength = 0;

  // The piece of `text`; clipped to it (empty past its end), never thrown
  // about: a span kept apart from its text is taken this way.
  std::string_view Of(std::string_view text) const {
    if (m_nStart > text.size()) {
      return {};
    }
    const size_t left = text.size() - m_nStart;
    return std::string_view(text.data() + m_nStart, m_nLength < left ? m_nLength : left);
  }
  // The piece of the very text the span was made of, unclipped: the
  // fields of every line of a program, taken from the line they were just
  // split out of, need no clipping.
  std::string_view Unclipped(std::string_view text) const {
    return std::string_view(text.data() + m_nStart, m_nLength);
  }
};

}  // namespace epromasm
