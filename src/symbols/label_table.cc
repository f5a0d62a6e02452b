#include "symbols/label_table.h"

void CLabel::AddBackwardRef(int32_t address, int32_t kind, int32_t line) {
  m_refs.PushBack(CLabelRef{line, 1, kind, address});
}

void CLabel::AddForwardRef(int32_t address, int32_t kind, int32_t line) {
  m_refs.PushBack(CLabelRef{line, 0, kind, address});
}

// FNV-1a over the bytes, then mixed so that the low bits, which pick the
// slot, depend on every character.
uint32_t CLabelTable::HashName(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash = (hash ^ c) * 16777619u;
  }
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  return hash;
}

size_t CLabelTable::FindSlot(std::string_view name, uint32_t hash) const {
  const size_t mask = m_slots.size() - 1;
  size_t slot = hash & mask;
  while (m_slots[slot].m_nFirst != -1) {
    const CSlot& candidate = m_slots[slot];
    if (candidate.m_nHash == hash && m_labels[candidate.m_nFirst].GetName() == name) {
      break;
    }
    slot = (slot + 1) & mask;
  }
  return slot;
}

void CLabelTable::GrowIndex() {
  std::vector<CSlot> old = std::move(m_slots);
  m_slots.assign(old.empty() ? 64 : old.size() * 2, CSlot{});
  const size_t mask = m_slots.size() - 1;
  for (const CSlot& entry : old) {
    if (entry.m_nFirst == -1) {
      continue;
    }
    size_t slot = entry.m_nHash & mask;
    while (m_slots[slot].m_nFirst != -1) {
      slot = (slot + 1) & mask;
    }
    m_slots[slot] = entry;
  }
}

namespace {

size_t FirstCharOf(std::string_view name) {
  return name.empty() ? 256 : static_cast<unsigned char>(name.front());
}

}  // namespace

int32_t CLabelTable::FindLabel(std::string_view name) const {
  if (!m_firstChars.test(FirstCharOf(name))) {
    return -1;
  }
  return m_slots[FindSlot(name, HashName(name))].m_nFirst;
}

int32_t CLabelTable::Append(CLabel label) {
  if (2 * (m_nNames + 1) > m_slots.size()) {
    GrowIndex();
  }
  const int32_t index = static_cast<int32_t>(m_labels.size());
  const uint32_t hash = HashName(label.GetName());
  CSlot& slot = m_slots[FindSlot(label.GetName(), hash)];
  if (slot.m_nFirst == -1) {
    slot = CSlot{hash, index, index};
    ++m_nNames;
    m_firstChars.set(FirstCharOf(label.GetName()));
  } else {
    m_nextSameName[slot.m_nLast] = index;
    slot.m_nLast = index;
  }
  m_labels.push_back(std::move(label));
  m_nextSameName.push_back(-1);
  return index;
}

void CLabelTable::AddLabel(std::string_view name, int32_t address) {
  CLabel label(std::string(name), address);
  label.SetDefined(true);
  Append(std::move(label));
}

void CLabelTable::AddBackwardRef(std::string_view name, int32_t address, int32_t kind,
                                 int32_t line) {
  const int32_t first = FindLabel(name);
  if (first != -1) {
    AddBackwardRefAt(first, address, kind, line);
  }
}

void CLabelTable::AddForwardRef(std::string_view name, int32_t address, int32_t kind,
                                int32_t line) {
  CLabel label(std::string(name), 0);
  label.AddForwardRef(address, kind, line);
  Append(std::move(label));
}

void CLabelTable::AppendForwardRef(std::string_view name, int32_t address, int32_t kind,
                                   int32_t line) {
  const int32_t first = FindLabel(name);
  if (first != -1) {
    AddForwardRefAt(first, address, kind, line);
  }
}

void CLabelTable::SetLabelAddress(std::string_view name, int32_t address) {
  const int32_t first = FindLabel(name);
  if (first != -1) {
    SetLabelAddressAt(first, address);
  }
}

int32_t CLabelTable::LookupLabel(std::string_view name, int32_t& address) const {
  const int32_t first = FindLabel(name);
  if (first == -1) {
    return 1;
  }
  address = m_labels[first].GetAddress();
  return 0;
}

bool CLabelTable::IsLabelDefined(std::string_view name) const {
  const int32_t first = FindLabel(name);
  return first != -1 && m_labels[first].IsDefined();
}

void CLabelTable::AddBackwardRefAt(int32_t first, int32_t address, int32_t kind, int32_t line) {
  for (int32_t i = first; i != -1; i = m_nextSameName[i]) {
    m_labels[i].AddBackwardRef(address, kind, line);
  }
}

void CLabelTable::AddForwardRefAt(int32_t index, int32_t address, int32_t kind, int32_t line) {
  m_labels[index].AddForwardRef(address, kind, line);
}

void CLabelTable::SetLabelAddressAt(int32_t index, int32_t address) {
  m_labels[index].SetAddress(address);
  m_labels[index].SetDefined(true);
}
