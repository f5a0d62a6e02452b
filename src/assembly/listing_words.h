// The listing's words that an editor shows too: a row's address and code
// fields, and the label report's address and uses. Both the listing and the
// language server write them through these, so that they read the same.
// Each composes into a character buffer of the room given and returns the
// characters written.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/hex.h"
#include "symbols/label_table.h"
#include "symbols/ref_kind.h"

namespace epromasm {

// "%04x: ": six characters for every address of the EPROM, ten at most.
inline constexpr size_t LISTING_ADDRESS_ROOM = HEX_DIGITS_MAX + 2;
// Two code bytes, one, or none, and a blank after each: "44 00 ", "5f    ".
inline constexpr size_t LISTING_CODE_FIELD = 6;
inline constexpr size_t LISTING_ROW_FIELDS_ROOM = LISTING_ADDRESS_ROOM + LISTING_CODE_FIELD;
// The code bytes one row shows; a longer line goes on in further rows.
inline constexpr size_t LISTING_ROW_BYTES = 2;

[[gnu::always_inline]] inline size_t PutAddressField(char* out, int32_t address) {
  const size_t digits = PutHex(out, static_cast<uint32_t>(address), 4);
  out[digits] = ':';
  out[digits + 1] = ' ';
  return digits + 2;
}

// `code` has at most LISTING_ROW_BYTES bytes; the field is always
// LISTING_CODE_FIELD characters.
[[gnu::always_inline]] inline void PutCodeField(char* out, std::span<const uint8_t> code) {
  std::memcpy(out, "      ", LISTING_CODE_FIELD);
  if (!code.empty()) {
    PutHexPair(out, code[0]);
  }
  if (code.size() > 1) {
    PutHexPair(out + 3, code[1]);
  }
}

// A row's address field and code field, as a row of the listing begins:
// "0001: 44 00 ", "0001: 5f    ", "0001:       ". `code` as for PutCodeField;
// LISTING_ROW_FIELDS_ROOM at most.
[[gnu::always_inline]] inline size_t PutRowFields(char* out, int32_t address,
                                                  std::span<const uint8_t> code) {
  const size_t used = PutAddressField(out, address);
  PutCodeField(out + used, code);
  return used + LISTING_CODE_FIELD;
}

// The label report's "%06x" of a label's or a use's address; eight
// characters at most.
inline constexpr size_t LABEL_ADDRESS_ROOM = HEX_DIGITS_MAX;
inline size_t PutLabelAddress(char* out, int32_t address) {
  return PutHex(out, static_cast<uint32_t>(address), 6);
}

// A use as the label report lists it, without the report's indent and line
// end: "Backward LDJ Reference At: 000008".
inline constexpr size_t LABEL_USE_ROOM = 64;

namespace listing_detail {

// The words before a use's address, one entry for each direction and kind
// (a kind out of range last), each in a slot of a fixed size: the report has
// a line for every use, and one move of a known size writes them.
inline constexpr size_t USE_WORDS_ROOM = 40;
// Each kind, and a slot for a kind out of range ("Unknown Type").
inline constexpr size_t USE_KINDS = static_cast<size_t>(RefKind::REF_VALUE) + 2;
// A kind added after REF_VALUE would have a name of its own and no slot.
static_assert(RefKindName(static_cast<RefKind>(USE_KINDS - 1)) ==
              RefKindName(static_cast<RefKind>(0xFF)));

struct CUseWords {
  std::array<char, USE_WORDS_ROOM> m_text{};
  uint8_t m_nLength = 0;
};

constexpr CUseWords MakeUseWords(bool backward, RefKind kind) {
  CUseWords words;
  size_t used = 0;
  for (const std::string_view part :
       {backward ? std::string_view("Backward ") : std::string_view("Forward "), RefKindName(kind),
        std::string_view(" Reference At: ")}) {
    for (const char c : part) {
      words.m_text[used++] = c;
    }
  }
  words.m_nLength = static_cast<uint8_t>(used);
  return words;
}

// Indexed by the direction (backward 1) and the kind.
inline constexpr std::array<std::array<CUseWords, USE_KINDS>, 2> USE_WORDS = [] {
  std::array<std::array<CUseWords, USE_KINDS>, 2> table{};
  for (size_t backward = 0; backward < 2; ++backward) {
    for (size_t kind = 0; kind < USE_KINDS; ++kind) {
      table[backward][kind] =
          MakeUseWords(backward != 0, static_cast<RefKind>(kind + 1 < USE_KINDS ? kind : 0xFF));
    }
  }
  return table;
}();

}  // namespace listing_detail

static_assert(listing_detail::USE_WORDS_ROOM + LABEL_ADDRESS_ROOM <= LABEL_USE_ROOM);

inline size_t PutLabelUse(char* out, const CLabelRef& ref) {
  using listing_detail::USE_KINDS;
  const size_t kind = std::min(static_cast<size_t>(ref.m_eKind), USE_KINDS - 1);
  const listing_detail::CUseWords& words = listing_detail::USE_WORDS[ref.m_bBackward ? 1 : 0][kind];
  std::memcpy(out, words.m_text.data(), listing_detail::USE_WORDS_ROOM);
  return words.m_nLength + PutLabelAddress(out + words.m_nLength, ref.m_nAddress);
}

}  // namespace epromasm
