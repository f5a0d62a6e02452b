#include "symbols/label_table.h"

namespace epromasm {

CLabel& CLabelTable::EntryOf(std::string_view name) {
  const auto found = m_index.find(name);
  if (found != m_index.end()) {
    return m_labels[found->second];
  }
  m_index.emplace(std::string(name), m_labels.size());
  return m_labels.emplace_back(std::string(name), 0, false);
}

bool CLabelTable::DefineLabel(std::string_view name, int32_t address) {
  CLabel& label = EntryOf(name);
  const bool redefined = label.IsDefined();
  label.Define(address);
  return redefined;
}

void CLabelTable::RecordUse(std::string_view name, int32_t address, RefKind kind, int32_t line) {
  CLabel& label = EntryOf(name);
  // A use before the definition stays forward even when an earlier use
  // already entered the name, so that it is encoded again once the address
  // is known.
  if (label.IsDefined()) {
    label.AddBackwardRef(address, kind, line);
  } else {
    label.AddForwardRef(address, kind, line);
  }
}

std::optional<int32_t> CLabelTable::LookupLabel(std::string_view name) const {
  const CLabel* label = FindLabel(name);
  if (label == nullptr || !label->IsDefined()) {
    return std::nullopt;
  }
  return label->GetAddress();
}

const CLabel* CLabelTable::FindLabel(std::string_view name) const {
  const auto found = m_index.find(name);
  return found == m_index.end() ? nullptr : &m_labels[found->second];
}

}  // namespace epromasm
