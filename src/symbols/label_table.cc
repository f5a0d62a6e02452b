#include "symbols/label_table.h"

void CLabel::AddBackwardRef(int32_t address, int32_t kind, int32_t line) {
  m_refs.push_back(CLabelRef{line, 1, kind, address});
}

void CLabel::AddForwardRef(int32_t address, int32_t kind, int32_t line) {
  m_refs.push_back(CLabelRef{line, 0, kind, address});
}

int32_t CLabelTable::FindLabel(std::string_view name) const {
  auto found = m_byName.find(name);
  return found == m_byName.end() ? -1 : found->second.m_nFirst;
}

int32_t CLabelTable::Append(CLabel label) {
  const int32_t index = static_cast<int32_t>(m_labels.size());
  auto [chain, inserted] = m_byName.try_emplace(label.GetName(), CNameChain{index, index});
  if (!inserted) {
    m_nextSameName[chain->second.m_nLast] = index;
    chain->second.m_nLast = index;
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
