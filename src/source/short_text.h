// A string for the texts a line record holds: kept inside the record up to
// INLINE_CAPACITY characters, on the heap beyond. Lines are short and a
// program may have a million of them, so most texts never cost an
// allocation of their own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

template <size_t INLINE_CAPACITY>
class CShortText {
  static_assert(INLINE_CAPACITY >= sizeof(char*), "the inline room also holds the heap pointer");

 public:
  CShortText() = default;
  explicit CShortText(std::string_view text) { Assign(text); }
  CShortText(const CShortText& other) { Assign(other.View()); }
  CShortText(CShortText&& other) noexcept { Take(other); }
  CShortText& operator=(const CShortText& other) {
    if (this != &other) {
      CShortText copy(other);
      Release();
      Take(copy);
    }
    return *this;
  }
  CShortText& operator=(CShortText&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  CShortText& operator=(std::string_view text) {
    CShortText copy(text);
    Release();
    Take(copy);
    return *this;
  }
  ~CShortText() { Release(); }

  std::string_view View() const { return std::string_view(Data(), m_nLength); }
  const char* Data() const { return IsInline() ? m_bytes : HeapPointer(); }
  size_t Size() const { return m_nLength; }
  bool Empty() const { return m_nLength == 0; }

 private:
  bool IsInline() const { return m_nLength <= INLINE_CAPACITY; }
  char* HeapPointer() const {
    char* pointer;
    std::memcpy(&pointer, m_bytes, sizeof pointer);
    return pointer;
  }
  // A length is 32 bits; a longer text (never a source line) is cut.
  void Assign(std::string_view text) {
    const size_t size = std::min<size_t>(text.size(), UINT32_MAX);
    m_nLength = static_cast<uint32_t>(size);
    if (IsInline()) {
      std::memcpy(m_bytes, text.data(), size);
      return;
    }
    char* pointer = new char[size];
    std::memcpy(pointer, text.data(), size);
    std::memcpy(m_bytes, &pointer, sizeof pointer);
  }
  // Moves the other's contents here, leaving it empty; this must be empty.
  void Take(CShortText& other) {
    m_nLength = other.m_nLength;
    std::memcpy(m_bytes, other.m_bytes, INLINE_CAPACITY);  // a fixed size copies fastest
    other.m_nLength = 0;
  }
  void Release() {
    if (!IsInline()) {
      delete[] HeapPointer();
    }
    m_nLength = 0;
  }

  uint32_t m_nLength = 0;
  char m_bytes[INLINE_CAPACITY] = {};  // the characters, or the heap pointer
};
