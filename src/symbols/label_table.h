// The label table: every label a program defines or uses, with each use.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "common/block_array.h"
#include "symbols/ref_kind.h"

namespace epromasm {

// The index's hashing, inline where a name is searched for.
namespace label_table_detail {

// Names of at most this many bytes are told apart by their key.
inline constexpr size_t SHORT_NAME = 7;

inline size_t FirstCharOf(std::string_view name) {
  return name.empty() ? 256 : static_cast<uint8_t>(name.front());
}

// The bytes of a name as a word, in the machine's order: a hash needs them
// taken alike each time, not in any particular order.
inline uint64_t Load32(const char* p) {
  uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

__extension__ using UInt128 = unsigned __int128;

// The 128-bit product folded to 64 bits: every bit of it depends on every
// bit of both factors. With a secret key in each factor, how a change of a
// name changes the product depends on the keys' bits through the carries,
// so names cannot be chosen to collide without knowing them.
inline uint64_t FoldedMultiply(uint64_t a, uint64_t b) {
  const UInt128 product = UInt128{a} * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// A short name's bytes in the low bytes of a word, the rest zero, and its
// length in the top byte: equal keys, equal names. The bytes are taken in
// at most two loads that do not reach past the name.
[[gnu::always_inline]] inline uint64_t ShortKey(const char* p, size_t count) {
  uint64_t bytes = 0;
  if (count >= 4) {
    bytes = Load32(p) | Load32(p + count - 4) << (8 * (count - 4));
  } else if (count > 0) {
    bytes = uint64_t{static_cast<uint8_t>(p[0])} |
            uint64_t{static_cast<uint8_t>(p[count / 2])} << (8 * (count / 2)) |
            uint64_t{static_cast<uint8_t>(p[count - 1])} << (8 * (count - 1));
  }
  return bytes | uint64_t{count} << 56;
}

// A short name's hash, from its key: folded into the first key and spread
// by the last, as a longer name's two words are.
[[gnu::always_inline]] inline uint64_t HashKey(uint64_t key, const std::array<uint64_t, 3>& keys) {
  return FoldedMultiply(FoldedMultiply(key ^ keys[1], keys[0]), keys[2]);
}

// The half of the hash a slot keeps: it picks the slot and checks the name.
inline uint32_t CheckOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32);
}

}  // namespace label_table_detail

// One recorded use of a label.
struct CLabelRef {
  int32_t m_nLine;  // index of the referring line in the line list; a directive's: -1 - its index
  int32_t m_nAddress;  // address of the referring instruction
  // What the user needs to encode the use again once the label's final
  // address is known; the table keeps it and never reads it.
  uint32_t m_nFixup;
  uint32_t m_nColumn;  // where the name starts in its line, in bytes
  uint32_t m_nLabel;   // the table entry it uses
  RefKind m_eKind;
  bool m_bBackward;  // the label was defined when the use was recorded
};

// What a definition gave its label: a code address (a line with an
// instruction, or with no code at all), the address of data, or a value.
enum class DefinitionKind : uint8_t {
  DEF_CODE,
  DEF_BYTE,  // a .BYTE line's label
  DEF_EQU,   // an .EQU line's label
};

// One definition of a label, where the source has it. A label defined more
// than once has one of these for each; the last one gives its address.
struct CLabelDefinition {
  int32_t m_nLine;     // index of the defining line in the line list
  uint32_t m_nColumn;  // where the name starts in its line, in bytes
  uint32_t m_nLabel;   // the table entry it defines
  int32_t m_nAddress;  // what it set
  DefinitionKind m_eKind;
};

// One label: its name and the address it stands for. Its uses are in the
// table (CLabelTable::GetRefs); the label keeps where they start and how
// many it had, so that a copy of it keeps seeing the uses it had then.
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

 private:
  friend class CLabelTable;

  std::string_view m_strName;
  int32_t m_nAddress = 0;  // 0 until a definition sets it
  // The uses: a chain through the table's list of uses, first to last.
  uint32_t m_nFirstRef = 0;
  uint32_t m_nLastRef = 0;
  // With the flag in the count's top bit a label is 32 bytes, and a table
  // block holds a power of two of them.
  uint32_t m_nRefCount : 31 = 0;
  bool m_bDefined : 1 = false;
};

static_assert(sizeof(CLabel) == 32, "a label costs 32 bytes");

// A recorded use and the next use of the same label in the table's list.
struct CRefNode {
  CLabelRef m_ref;
  uint32_t m_nNext = 0;
};

// The uses of one label in the order they were recorded: a view of the
// table, valid while the table lives.
class CLabelRefs {
 public:
  class CIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CLabelRef;
    using difference_type = std::ptrdiff_t;
    using pointer = const CLabelRef*;
    using reference = const CLabelRef&;

    CIterator() = default;
    CIterator(const CBlockArray<CRefNode>* nodes, uint32_t node, uint32_t left)
        : m_pNodes(nodes), m_nNode(node), m_nLeft(left) {}

    const CLabelRef& operator*() const { return (*m_pNodes)[m_nNode].m_ref; }
    const CLabelRef* operator->() const { return &**this; }
    CIterator& operator++() {
      m_nNode = (*m_pNodes)[m_nNode].m_nNext;
      --m_nLeft;
      return *this;
    }
    CIterator operator++(int) {
      CIterator before = *this;
      ++*this;
      return before;
    }
    // Every iterator of a range ends with none left.
    bool operator==(const CIterator& other) const { return m_nLeft == other.m_nLeft; }

   private:
    const CBlockArray<CRefNode>* m_pNodes = nullptr;
    uint32_t m_nNode = 0;
    uint32_t m_nLeft = 0;  // uses from this one to the end of the range
  };

  CLabelRefs(const CBlockArray<CRefNode>& nodes, uint32_t first, uint32_t count)
      : m_pNodes(&nodes), m_nFirst(first), m_nCount(count) {}

  CIterator begin() const { return CIterator(m_pNodes, m_nFirst, m_nCount); }
  CIterator end() const { return CIterator(m_pNodes, 0, 0); }
  size_t size() const { return m_nCount; }
  bool empty() const { return m_nCount == 0; }

 private:
  const CBlockArray<CRefNode>* m_pNodes;
  uint32_t m_nFirst;
  uint32_t m_nCount;
};

// The labels in the order their names first occurred, each name once, with
// an index by name. Names are kept as views into the caller's text.
class CLabelTable {
 public:
  // Defines the label at the address, adding it when the name is new; true
  // when an earlier definition is replaced. The definition is kept with
  // where it stands: the line and the name's column in it.
  bool DefineLabel(std::string_view name, int32_t address, int32_t line = 0, uint32_t column = 0,
                   DefinitionKind kind = DefinitionKind::DEF_CODE);
  // Records a use: backward when the label is defined by now, forward
  // otherwise (a new name enters the table, undefined at address 0).
  // `column` is where the name starts in the line. Returns the name's entry.
  size_t RecordUse(std::string_view name, int32_t address, RefKind kind, int32_t line,
                   uint32_t fixup = 0, uint32_t column = 0);
  // The address of a defined label; nothing for a name that no definition
  // has reached yet.
  std::optional<int32_t> LookupLabel(std::string_view name) const;
  // The entry of that name, or nothing.
  const CLabel* FindLabel(std::string_view name) const;

  static constexpr size_t NO_LABEL = SIZE_MAX;
  // The index of the entry of that name, or NO_LABEL.
  size_t FindIndex(std::string_view name) const;
  // RecordUse for the entry at `index`, one FindIndex gave, without a
  // second search: a line whose operand was just looked up records its use.
  void RecordUseAt(size_t index, int32_t address, RefKind kind, int32_t line, uint32_t fixup = 0,
                   uint32_t column = 0);

  size_t GetSize() const { return m_labels.size(); }
  // How many uses the table holds, of all its labels.
  size_t GetRefCount() const { return m_refs.size(); }
  const CLabel& ElementAt(size_t i) const { return m_labels[i]; }
  // The uses a label of this table (or a copy of one) had when it was
  // taken, in the order they were recorded.
  CLabelRefs GetRefs(const CLabel& label) const {
    return CLabelRefs(m_refs, label.m_nFirstRef, label.m_nRefCount);
  }
  // Every use in the order they were recorded: the order of the text.
  const CLabelRef& RefAt(size_t i) const { return m_refs[i].m_ref; }
  // Every definition in the order of the text.
  size_t GetDefinitionCount() const { return m_definitions.size(); }
  const CLabelDefinition& DefinitionAt(size_t i) const { return m_definitions[i]; }

  // Test hooks. The hash takes a seed, random in every process, so that
  // names crafted to collide under one seed are plain names under another.
  // This fixes the seed of the tables made from now on, and returns the
  // seed it replaces so that a test can put it back.
  static uint64_t SetSeedForTest(uint64_t seed);
  // The slot where the search for a name starts in an index of `slots`
  // slots (a power of two), under the seed now in force: the benchmark and
  // the tests craft names that share one.
  static size_t HomeSlotForTest(std::string_view name, size_t slots);

 private:
  // The index of the entry of that name; a new name is appended, undefined
  // at address 0.
  size_t EntryOf(std::string_view name);
  // RecordUseAt when the list of uses needs a new block.
  void RecordUseInNewBlock(size_t index, int32_t address, RefKind kind, int32_t line,
                           uint32_t fixup, uint32_t column);
  // RecordUseAt's work once the list of uses has room.
  void AppendUse(size_t index, int32_t address, RefKind kind, int32_t line, uint32_t fixup,
                 uint32_t column);

  // The index by name: open addressing over entry numbers. A short name's
  // slot keeps its characters and length as one word, so that a lookup of
  // one, as most are, compares that word and touches no name; a longer
  // name's keeps half of its hash, and on a match the name is compared.
  // Node-based maps cost a cache miss per step, and every operand of a
  // program is looked up.
  struct CSlot {
    uint64_t m_nKey = EMPTY_KEY;  // a short name's key, LONG_KEY for a longer one
    uint32_t m_nHash = 0;
    uint32_t m_nEntry = NO_ENTRY;
  };
  static constexpr uint32_t NO_ENTRY = UINT32_MAX;
  // A short name's key has its length, at most 7, in the top byte: these
  // are no short name's.
  static constexpr uint64_t EMPTY_KEY = uint64_t{0xFE} << 56;
  static constexpr uint64_t LONG_KEY = uint64_t{0xFF} << 56;

  // The hash's secret keys, drawn from the process's seed.
  using CHashKeys = std::array<uint64_t, 3>;
  static CHashKeys ProcessHashKeys();
  // The key and the hash a name is indexed by.
  struct CNameHash {
    uint64_t m_nKey;
    uint64_t m_nHash;
  };
  static CNameHash HashOf(std::string_view name, const CHashKeys& keys);

  // The slot of that name, with its key and hash, or the empty slot where
  // it would go.
  size_t FindSlot(std::string_view name, uint64_t key, uint64_t hash) const;
  // FindIndex of a name too long for a key.
  size_t FindLongIndex(std::string_view name) const;
  void GrowIndex();

  // In blocks: a program's labels and uses are counted only as they come.
  CBlockArray<CLabel> m_labels;
  CBlockArray<CRefNode> m_refs;  // every use, in the order they were recorded
  CBlockArray<CLabelDefinition> m_definitions;
  std::vector<CSlot> m_slots;  // a power of two in size, at most half full
  // The first characters that names in the table start with (bit 256: the
  // empty name). Every operand is looked up, and those that are numbers
  // start with characters that few labels have, so most of them end here
  // without hashing.
  std::bitset<257> m_firstChars;
  // Taken when the table is made and kept: the slots were picked with
  // them, in this table and in any copy of it.
  CHashKeys m_hashKeys = ProcessHashKeys();
};

// Every operand's name is searched here, inline: a short one is its key,
// compared slot by slot, with no name touched and no call.
[[gnu::always_inline]] inline size_t CLabelTable::FindIndex(std::string_view name) const {
  using namespace label_table_detail;
  const size_t size = name.size();
  if (size > SHORT_NAME) [[unlikely]] {
    return FindLongIndex(name);
  }
  if (!m_firstChars[FirstCharOf(name)]) {
    return NO_LABEL;
  }
  const uint64_t key = ShortKey(name.data(), size);
  const size_t mask = m_slots.size() - 1;
  size_t slot = CheckOf(HashKey(key, m_hashKeys)) & mask;
  for (;;) {
    const CSlot& candidate = m_slots[slot];
    if (candidate.m_nKey == key) {
      return candidate.m_nEntry;
    }
    if (candidate.m_nEntry == NO_ENTRY) {
      return NO_LABEL;
    }
    slot = (slot + 1) & mask;
  }
}

// Every use passes here, inline where it is recorded: the fast path pushes
// into the block it has, and a full block is replaced in a call the
// function ends with, so that no register is saved for it.
inline void CLabelTable::RecordUseAt(size_t index, int32_t address, RefKind kind, int32_t line,
                                     uint32_t fixup, uint32_t column) {
  if (m_refs.NeedsBlock()) [[unlikely]] {
    RecordUseInNewBlock(index, address, kind, line, fixup, column);
    return;
  }
  AppendUse(index, address, kind, line, fixup, column);
}

inline void CLabelTable::AppendUse(size_t index, int32_t address, RefKind kind, int32_t line,
                                   uint32_t fixup, uint32_t column) {
  CLabel& label = m_labels[index];
  // A use before the definition stays forward even when an earlier use
  // already entered the name, so that it is encoded again once the address
  // is known.
  const auto node = static_cast<uint32_t>(m_refs.size());
  m_refs.PushWithRoom(CRefNode{CLabelRef{line, address, fixup, column, static_cast<uint32_t>(index),
                                         kind, label.IsDefined()},
                               0});
  if (label.m_nRefCount == 0) {
    label.m_nFirstRef = node;
  } else {
    m_refs[label.m_nLastRef].m_nNext = node;
  }
  label.m_nLastRef = node;
  ++label.m_nRefCount;
}

}  // namespace epromasm
