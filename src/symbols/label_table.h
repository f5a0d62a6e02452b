// The label table: every label a program defines or uses, with each use.
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// How an instruction used a label; the label report names each kind.
enum RefKind : int32_t {
  REF_IMMEDIATE = 0,
  REF_DIRECTPAGE = 1,
  REF_LDJ = 2,
};

// One recorded use of a label.
struct CLabelRef {
  int32_t m_nLine;      // index of the referring line in the line list
  int32_t m_bBackward;  // 1 when the label was known when the use was recorded
  int32_t m_nKind;      // a RefKind
  int32_t m_nAddress;   // address of the referring instruction
};

// The uses of one label, in the order they were recorded. Most labels are
// used once or twice, so the first uses are held inside the label: walking
// the table then reads the labels alone.
class CRefList {
 public:
  void PushBack(const CLabelRef& ref) {
    if (m_nSize < INLINE_REFS) {
      m_inline[m_nSize] = ref;
    } else {
      m_more.push_back(ref);
    }
    ++m_nSize;
  }
  int32_t Size() const { return m_nSize; }
  const CLabelRef& operator[](int32_t i) const {
    return i < INLINE_REFS ? m_inline[i] : m_more[i - INLINE_REFS];
  }

 private:
  static constexpr int32_t INLINE_REFS = 2;

  int32_t m_nSize = 0;
  CLabelRef m_inline[INLINE_REFS] = {};
  std::vector<CLabelRef> m_more;  // the uses after the inline ones
};

// One label: its name, the address it stands for and its uses in order.
class CLabel {
 public:
  CLabel() = default;
  CLabel(std::string name, int32_t address) : m_strName(std::move(name)), m_nAddress(address) {}

  const std::string& GetName() const { return m_strName; }
  void SetName(std::string name) { m_strName = std::move(name); }
  int32_t GetAddress() const { return m_nAddress; }
  void SetAddress(int32_t address) { m_nAddress = address; }

  // True once a definition (not merely a use) has given the label its address.
  bool IsDefined() const { return m_bDefined; }
  void SetDefined(bool defined) { m_bDefined = defined; }

  void AddBackwardRef(int32_t address, int32_t kind, int32_t line);
  void AddForwardRef(int32_t address, int32_t kind, int32_t line);

  int32_t GetRefUpperBound() const { return m_refs.Size() - 1; }
  int32_t IsBackwardRef(int32_t i) const { return m_refs[i].m_bBackward; }
  int32_t GetRefKind(int32_t i) const { return m_refs[i].m_nKind; }
  int32_t GetRefAddress(int32_t i) const { return m_refs[i].m_nAddress; }
  int32_t GetRefLine(int32_t i) const { return m_refs[i].m_nLine; }

 private:
  std::string m_strName;
  int32_t m_nAddress = 0;
  bool m_bDefined = false;
  CRefList m_refs;
};

// The ordered table of labels. Searches behave as a scan from entry 0 would
// (first match, or every match for AddBackwardRef); an index by name keeps
// them from being scans.
class CLabelTable {
 public:
  // Appends a defined entry without searching.
  void AddLabel(std::string_view name, int32_t address);
  // Records a backward use on every entry of that name; none: nothing.
  void AddBackwardRef(std::string_view name, int32_t address, int32_t kind, int32_t line);
  // Appends a new, undefined entry at address 0 holding one forward use.
  void AddForwardRef(std::string_view name, int32_t address, int32_t kind, int32_t line);
  // Records a forward use on the first entry of that name, making no new
  // entry; none: nothing. For uses of a name known so far only from uses.
  void AppendForwardRef(std::string_view name, int32_t address, int32_t kind, int32_t line);
  // Gives the first entry of that name the address and marks it defined.
  void SetLabelAddress(std::string_view name, int32_t address);
  // 0 and the first entry's address through `address`; 1 when absent.
  int32_t LookupLabel(std::string_view name, int32_t& address) const;
  // Whether the first entry of that name has been defined.
  bool IsLabelDefined(std::string_view name) const;

  // The same operations on an entry found once, so that a caller that looks a
  // name up and then records on it searches only once.
  // Index of the first entry of that name, or -1.
  int32_t FindLabel(std::string_view name) const;
  // Records a backward use on entry `first` and every later entry of its name.
  void AddBackwardRefAt(int32_t first, int32_t address, int32_t kind, int32_t line);
  // Records a forward use on entry `index` alone.
  void AddForwardRefAt(int32_t index, int32_t address, int32_t kind, int32_t line);
  // Gives entry `index` the address and marks it defined.
  void SetLabelAddressAt(int32_t index, int32_t address);

  int32_t GetUpperBound() const { return static_cast<int32_t>(m_labels.size()) - 1; }
  const CLabel& ElementAt(int32_t i) const { return m_labels[i]; }
  std::string GetLabelName(int32_t i) const { return m_labels[i].GetName(); }
  int32_t GetLabelAddress(int32_t i) const { return m_labels[i].GetAddress(); }

 private:
  // The name index: open addressing over entry numbers. A slot holds the
  // first and the last entry of one name; entries of a name are chained.
  struct CSlot {
    uint32_t m_nHash = 0;
    int32_t m_nFirst = -1;  // -1: an empty slot
    int32_t m_nLast = -1;
  };

  static uint32_t HashName(std::string_view name);
  // The slot of that name, or the empty slot where it would go.
  size_t FindSlot(std::string_view name, uint32_t hash) const;
  void GrowIndex();
  int32_t Append(CLabel label);

  std::deque<CLabel> m_labels;          // grows without moving its entries
  std::vector<int32_t> m_nextSameName;  // next entry with the same name, or -1
  std::vector<CSlot> m_slots;           // a power of two in size, at most half full
  size_t m_nNames = 0;
  // The first characters that names in the table start with (bit 256: the
  // empty name). Operands that are numbers start with characters no label
  // has, so most lookups of them end here without touching the index.
  std::bitset<257> m_firstChars;
};
