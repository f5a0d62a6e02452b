// The listing's words that an editor shows too: a row's address and code
// fields, and the label report's address and uses. Both the listing and the
// language server write them through these, so that they read the same.
// Each composes into a character buffer of the room given and returns the
// characters written.
#pragma once

#include <algorithm>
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

namespace listing_detail {

// A fixed text: copied with a length known where it is written.
template <size_t SIZE>
size_t PutText(char* out, const char (&text)[SIZE]) {
  std::memcpy(out, text, SIZE - 1);
  return SIZE - 1;
}

// The longest name a kind can have, that of a kind out of range included.
inline constexpr size_t KIND_NAME_ROOM = std::max(
    {RefKindName(RefKind::REF_IMMEDIATE).size(), RefKindName(RefKind::REF_DIRECTPAGE).size(),
     RefKindName(RefKind::REF_LDJ).size(), RefKindName(RefKind::REF_BYTE).size(),
     RefKindName(static_cast<RefKind>(0xFF)).size()});

}  // namespace listing_detail

// A use as the label report lists it, without the report's indent and line
// end: "Backward LDJ Reference At: 000008".
inline constexpr size_t LABEL_USE_ROOM = 64;
static_assert(sizeof "Backward " - 1 + listing_detail::KIND_NAME_ROOM + sizeof " Reference At: " -
                  1 + LABEL_ADDRESS_ROOM <=
              LABEL_USE_ROOM);

inline size_t PutLabelUse(char* out, const CLabelRef& ref) {
  using listing_detail::PutText;
  size_t used = ref.m_bBackward ? PutText(out, "Backward ") : PutText(out, "Forward ");
  const std::string_view kind = RefKindName(ref.m_eKind);
  std::memcpy(out + used, kind.data(), kind.size());
  used += kind.size();
  used += PutText(out + used, " Reference At: ");
  return used + PutLabelAddress(out + used, ref.m_nAddress);
}

}  // namespace epromasm
