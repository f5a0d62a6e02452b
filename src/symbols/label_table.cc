#include "symbols/label_table.h"

#include <cstring>

namespace epromasm {

namespace {

size_t FirstCharOf(std::string_view name) {
  return name.empty() ? 256 : static_cast<uint8_t>(name.front());
}

uint32_t LoadLittle32(const char* p) {
  return uint32_t{static_cast<uint8_t>(p[0])} | uint32_t{static_cast<uint8_t>(p[1])} << 8 |
         uint32_t{static_cast<uint8_t>(p[2])} << 16 | uint32_t{static_cast<uint8_t>(p[3])} << 24;
}

uint64_t Byte(const char* p, size_t at) {
  return uint64_t{static_cast<uint8_t>(p[at])} << (8 * at);
}

constexpr size_t SHORT_NAME_LIMIT = sizeof(uint64_t);  // a short name has fewer characters

// A name's key. A name of fewer than eight characters is its own key: its
// characters from the lowest byte up (two overlapping loads of four, or
// the first, middle and last of three or fewer) and its length in the top
// byte, so that a slot tells it from every other name without reading the
// name. A longer one has LONG_NAME, and its slot is confirmed by comparing
// the names.
constexpr uint64_t LONG_NAME = UINT64_MAX;

uint64_t KeyOf(std::string_view name) {
  const char* p = name.data();
  const size_t count = name.size();
  if (count >= SHORT_NAME_LIMIT) {
    return LONG_NAME;
  }
  uint64_t key = uint64_t{count} << 56;
  if (count >= 4) {
    key |= LoadLittle32(p) | uint64_t{LoadLittle32(p + count - 4)} << (8 * (count - 4));
  } else if (count > 0) {
    key |= Byte(p, 0) | Byte(p, count / 2) | Byte(p, count - 1);
  }
  return key;
}

constexpr uint64_t HASH_MULTIPLIER = 0x9E3779B97F4A7C15u;

// Every bit spread to the low ones that pick the slot.
uint64_t Mix(uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  return hash ^ (hash >> 33);
}

// A short name's hash is its key's; a long one is folded in a word at a
// time. Labels are short, and every label operand is hashed.
uint64_t HashName(std::string_view name, uint64_t key) {
  if (key != LONG_NAME) {
    return Mix(key);
  }
  const char* p = name.data();
  size_t left = name.size();
  uint64_t hash = left * HASH_MULTIPLIER;
  for (; left >= sizeof(uint64_t); left -= sizeof(uint64_t), p += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);  // in the machine's order: a hash needs no other
    hash = (hash ^ word) * HASH_MULTIPLIER;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, left);
  return Mix(hash ^ tail);
}

// The half of the hash a slot keeps: it picks the slot and checks the name.
uint32_t CheckOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32);
}

}  // namespace

size_t CLabelTable::FindSlot(std::string_view name, uint64_t key, uint64_t hash) const {
  const size_t mask = m_slots.size() - 1;
  const uint32_t check = CheckOf(hash);
  size_t slot = check & mask;
  while (m_slots[slot].m_nEntry != NO_ENTRY) {
    const CSlot& candidate = m_slots[slot];
    if (candidate.m_nCheck == check && candidate.m_nKey == key &&
        (key != LONG_NAME || m_labels[candidate.m_nEntry].GetName() == name)) {
      break;
    }
    slot = (slot + 1) & mask;
  }
  return slot;
}

void CLabelTable::GrowIndex() {
  const std::vector<CSlot> old = std::move(m_slots);
  m_slots.assign(old.empty() ? 64 : old.size() * 2, CSlot{});
  const size_t mask = m_slots.size() - 1;
  for (const CSlot& entry : old) {
    if (entry.m_nEntry == NO_ENTRY) {
      continue;
    }
    size_t slot = entry.m_nCheck & mask;
    while (m_slots[slot].m_nEntry != NO_ENTRY) {
      slot = (slot + 1) & mask;
    }
    m_slots[slot] = entry;
  }
}

CLabel& CLabelTable::EntryOf(std::string_view name) {
  if (2 * (m_labels.size() + 1) > m_slots.size()) {
    GrowIndex();
  }
  const uint64_t key = KeyOf(name);
  const uint64_t hash = HashName(name, key);
  CSlot& slot = m_slots[FindSlot(name, key, hash)];
  if (slot.m_nEntry != NO_ENTRY) {
    return m_labels[slot.m_nEntry];
  }
  slot = CSlot{key, CheckOf(hash), static_cast<uint32_t>(m_labels.size())};
  m_firstChars.set(FirstCharOf(name));
  return m_labels.push_back(CLabel(name, 0, false));
}

bool CLabelTable::DefineLabel(std::string_view name, int32_t address) {
  CLabel& label = EntryOf(name);
  const bool redefined = label.IsDefined();
  label.Define(address);
  return redefined;
}

void CLabelTable::RecordUse(std::string_view name, int32_t address, RefKind kind, int32_t line,
                            uint32_t fixup) {
  CLabel& label = EntryOf(name);
  // A use before the definition stays forward even when an earlier use
  // already entered the name, so that it is encoded again once the address
  // is known.
  const auto node = static_cast<uint32_t>(m_refs.size());
  m_refs.push_back(CRefNode{CLabelRef{line, address, fixup, kind, label.IsDefined()}, 0});
  if (label.m_nRefCount == 0) {
    label.m_nFirstRef = node;
  } else {
    m_refs[label.m_nLastRef].m_nNext = node;
  }
  label.m_nLastRef = node;
  ++label.m_nRefCount;
}

std::optional<int32_t> CLabelTable::LookupLabel(std::string_view name) const {
  const CLabel* label = FindLabel(name);
  if (label == nullptr || !label->IsDefined()) {
    return std::nullopt;
  }
  return label->GetAddress();
}

const CLabel* CLabelTable::FindLabel(std::string_view name) const {
  if (!m_firstChars.test(FirstCharOf(name))) {
    return nullptr;
  }
  const uint64_t key = KeyOf(name);
  const size_t entry = m_slots[FindSlot(name, key, HashName(name, key))].m_nEntry;
  return entry == NO_ENTRY ? nullptr : &m_labels[entry];
}

}  // namespace epromasm
