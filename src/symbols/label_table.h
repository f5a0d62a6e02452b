// The label table: every label a program defines or uses, with each use.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "symbols/ref_kind.h"

namespace epromasm {

// One recorded use of a label.
struct CLabelRef {
  int32_t m_nLine;     // index of the referring line in the line list
  int32_t m_nAddress;  // address of the referring instruction
  // What the user needs to encode the use again once the label's final
  // address is known; the table keeps it and never reads it.
  uint32_t m_nFixup;
  RefKind m_eKind;
  bool m_bBackward;  // the label was defined when the use was recorded
};

// One label: its name, the address it stands for and its uses in order.
class CLabel {
 public:
  CLabel() = default;
  // The name is a view: its characters must outlive the label (they are
  // the source text's, which the run holds to its end).
  CLabel(std::string_view name, int32_t address, bool defined)
      : m_strName(name), m_nAddress(address), m_bDefined(defined) {}

  std::string_view GetName() const { return m_strName; }
  int32_t GetAddress() const { return m_nAddress; }
  // True once a definition (not merely a use) has given the label its address.
  bool IsDefined() const { return m_bDefined; }
  // A definition: the label stands for this address from now on.
  void Define(int32_t address) {
    m_nAddress = address;
    m_bDefined = true;
  }

  void AddBackwardRef(int32_t address, RefKind kind, int32_t line, uint32_t fixup = 0) {
    m_refs.push_back(CLabelRef{line, address, fixup, kind, true});
  }
  void AddForwardRef(int32_t address, RefKind kind, int32_t line, uint32_t fixup = 0) {
    m_refs.push_back(CLabelRef{line, address, fixup, kind, false});
  }
  // The uses in the order they were recorded.
  const std::vector<CLabelRef>& GetRefs() const { return m_refs; }

 private:
  std::string_view m_strName;
  int32_t m_nAddress = 0;  // 0 until a definition sets it
  bool m_bDefined = false;
  std::vector<CLabelRef> m_refs;
};

// The labels in the order their names first occurred, each name once, with
// an index by name. Names are kept as views into the caller's text.
class CLabelTable {
 public:
  // Defines the label at the address, adding it when the name is new; true
  // when an earlier definition is replaced.
  bool DefineLabel(std::string_view name, int32_t address);
  // Records a use: backward when the label is defined by now, forward
  // otherwise (a new name enters the table, undefined at address 0).
  void RecordUse(std::string_view name, int32_t address, RefKind kind, int32_t line,
                 uint32_t fixup = 0);
  // The address of a defined label; nothing for a name that no definition
  // has reached yet.
  std::optional<int32_t> LookupLabel(std::string_view name) const;
  // The entry of that name, or nothing.
  const CLabel* FindLabel(std::string_view name) const;

  size_t GetSize() const { return m_labels.size(); }
  const CLabel& ElementAt(size_t i) const { return m_labels[i]; }

 private:
  // The entry of that name; a new name is appended, undefined at address 0.
  CLabel& EntryOf(std::string_view name);

  // The index by name: open addressing over entry numbers, with each
  // name's hash kept in its slot, so that a lookup touches one slot and, on
  // a hash match, one name. Node-based maps cost a cache miss per step, and
  // every operand of a program is looked up.
  struct CSlot {
    uint64_t m_nHash = 0;
    size_t m_nEntry = NO_ENTRY;
  };
  static constexpr size_t NO_ENTRY = SIZE_MAX;

  // The slot of that name, or the empty slot where it would go.
  size_t FindSlot(std::string_view name, uint64_t hash) const;
  void GrowIndex();

  std::vector<CLabel> m_labels;
  std::vector<CSlot> m_slots;  // a power of two in size, at most half full
  // The first characters that names in the table start with (bit 256: the
  // empty name). Every operand is looked up, and those that are numbers
  // start with characters that few labels have, so most of them end here
  // without hashing.
  std::bitset<257> m_firstChars;
};

}  // namespace epromasm
