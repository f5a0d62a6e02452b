#include "symbols/label_table.h"

#include <sys/random.h>
#include <sys/types.h>

#include <cstring>
#include <random>

namespace epromasm {

using namespace label_table_detail;

namespace {

// The bytes of a name as words, in the machine's order: a hash needs them
// taken alike each time, not in any particular order.
uint64_t Load64(const char* p) {
  uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// A name too long for a key (see ShortKey), of at most 16 bytes, is two
// words (its first and last 8 bytes, which may overlap) and two
// multiplications, the first folding the name into the keys, the second
// spreading it to the high bits that pick the slot. Longer names fold 16
// bytes at a time into the state first. The two words are keyed apart: with
// equal keys, names whose words swap places would collide whatever the seed.
uint64_t HashName(std::string_view name, const std::array<uint64_t, 3>& keys) {
  const char* p = name.data();
  size_t left = name.size();
  uint64_t state = keys[0] ^ left;
  uint64_t first = 0;
  if (left <= 2 * sizeof(uint64_t)) {
    first = Load64(p);
  } else {
    for (; left > 2 * sizeof(uint64_t); left -= 2 * sizeof(uint64_t), p += 2 * sizeof(uint64_t)) {
      state = FoldedMultiply(Load64(p) ^ keys[1], Load64(p + sizeof(uint64_t)) ^ state);
    }
    first = Load64(p + left - 2 * sizeof(uint64_t));
  }
  const uint64_t last = Load64(p + left - sizeof(uint64_t));
  return FoldedMultiply(FoldedMultiply(first ^ keys[1], last ^ state), keys[2]);
}

// The process's seed and the keys drawn from it. Random once per process,
// and nowhere shown, so that no source, nor a document an editor opens,
// can be made to collide; the test hook alone sets it.
struct CHashSeed {
  uint64_t m_nSeed = 0;
  std::array<uint64_t, 3> m_keys{};
};

uint64_t SplitMix(uint64_t& state) {
  uint64_t value = state += 0x9E3779B97F4A7C15u;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

// Each key a different function of the seed, none derived from another by
// a known step.
CHashSeed SeedOf(uint64_t seed) {
  CHashSeed result;
  result.m_nSeed = seed;
  uint64_t state = seed;
  for (uint64_t& key : result.m_keys) {
    key = SplitMix(state);
  }
  return result;
}

uint64_t RandomSeed() {
  uint64_t seed = 0;
  if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed)) {
    return seed;
  }
  std::random_device device;  // a system without getrandom
  return uint64_t{device()} << 32 | device();
}

CHashSeed& ProcessSeed() {
  static CHashSeed seed = SeedOf(RandomSeed());
  return seed;
}

}  // namespace

CLabelTable::CNameHash CLabelTable::HashOf(std::string_view name, const CHashKeys& keys) {
  if (name.size() <= SHORT_NAME) {
    const uint64_t key = ShortKey(name.data(), name.size());
    return CNameHash{key, HashKey(key, keys)};
  }
  return CNameHash{LONG_KEY, HashName(name, keys)};
}

CLabelTable::CHashKeys CLabelTable::ProcessHashKeys() {
  return ProcessSeed().m_keys;
}

uint64_t CLabelTable::SetSeedForTest(uint64_t seed) {
  const uint64_t before = ProcessSeed().m_nSeed;
  ProcessSeed() = SeedOf(seed);
  return before;
}

size_t CLabelTable::HomeSlotForTest(std::string_view name, size_t slots) {
  return CheckOf(HashOf(name, ProcessSeed().m_keys).m_nHash) & (slots - 1);
}

size_t CLabelTable::FindSlot(std::string_view name, uint64_t key, uint64_t hash) const {
  const size_t mask = m_slots.size() - 1;
  size_t slot = CheckOf(hash) & mask;
  while (m_slots[slot].m_nEntry != NO_ENTRY) {
    const CSlot& candidate = m_slots[slot];
    if (candidate.m_nKey == key &&
        (key != LONG_KEY ||
         (candidate.m_nHash == CheckOf(hash) && m_labels[candidate.m_nEntry].GetName() == name))) {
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
    size_t slot = entry.m_nHash & mask;
    while (m_slots[slot].m_nEntry != NO_ENTRY) {
      slot = (slot + 1) & mask;
    }
    m_slots[slot] = entry;
  }
}

size_t CLabelTable::EntryOf(std::string_view name) {
  if (2 * (m_labels.size() + 1) > m_slots.size()) {
    GrowIndex();
  }
  const CNameHash hash = HashOf(name, m_hashKeys);
  CSlot& slot = m_slots[FindSlot(name, hash.m_nKey, hash.m_nHash)];
  if (slot.m_nEntry != NO_ENTRY) {
    return slot.m_nEntry;
  }
  slot = CSlot{hash.m_nKey, CheckOf(hash.m_nHash), static_cast<uint32_t>(m_labels.size())};
  m_firstChars.set(FirstCharOf(name));
  m_labels.push_back(CLabel(name, 0, false));
  return m_labels.size() - 1;
}

bool CLabelTable::DefineLabel(std::string_view name, int32_t address, int32_t line, uint32_t column,
                              DefinitionKind kind) {
  const size_t index = EntryOf(name);
  CLabel& label = m_labels[index];
  const bool redefined = label.IsDefined();
  label.Define(address);
  m_definitions.push_back(
      CLabelDefinition{line, column, static_cast<uint32_t>(index), address, kind});
  return redefined;
}

size_t CLabelTable::RecordUse(std::string_view name, int32_t address, RefKind kind, int32_t line,
                              uint32_t fixup, uint32_t column) {
  const size_t index = EntryOf(name);
  RecordUseAt(index, address, kind, line, fixup, column);
  return index;
}

[[gnu::noinline]] void CLabelTable::RecordUseInNewBlock(size_t index, int32_t address, RefKind kind,
                                                        int32_t line, uint32_t fixup,
                                                        uint32_t column) {
  m_refs.AddBlock();
  AppendUse(index, address, kind, line, fixup, column);
}

std::optional<int32_t> CLabelTable::LookupLabel(std::string_view name) const {
  const CLabel* label = FindLabel(name);
  if (label == nullptr || !label->IsDefined()) {
    return std::nullopt;
  }
  return label->GetAddress();
}

const CLabel* CLabelTable::FindLabel(std::string_view name) const {
  const size_t index = FindIndex(name);
  return index == NO_LABEL ? nullptr : &m_labels[index];
}

[[gnu::noinline]] size_t CLabelTable::FindLongIndex(std::string_view name) const {
  if (!m_firstChars[FirstCharOf(name)]) {
    return NO_LABEL;
  }
  const uint32_t entry = m_slots[FindSlot(name, LONG_KEY, HashName(name, m_hashKeys))].m_nEntry;
  return entry == NO_ENTRY ? NO_LABEL : entry;
}

}  // namespace epromasm
