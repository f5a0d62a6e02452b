// A vector whose first elements live in the object itself: an expression's
// terms, names and operators are a handful, so that reading and working one
// out allocates nothing; a longer one moves to the heap, all of it. (Named as
// std::vector's members, which it stands in for.)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace epromasm {

template <typename T, size_t INLINE>
requires std::is_trivially_copyable_v<T>
class CInlineVector {
 public:
  CInlineVector() = default;
  CInlineVector(const CInlineVector&) = default;
  CInlineVector& operator=(const CInlineVector&) = default;
  // A vector moved from is empty, as std::vector's is.
  CInlineVector(CInlineVector&& other) noexcept
      : m_inline(other.m_inline), m_heap(std::move(other.m_heap)), m_nSize(other.m_nSize) {
    other.m_nSize = 0;
  }
  CInlineVector& operator=(CInlineVector&& other) noexcept {
    m_inline = other.m_inline;
    m_heap = std::move(other.m_heap);
    m_nSize = other.m_nSize;
    other.m_nSize = 0;
    return *this;
  }
  ~CInlineVector() = default;

  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }

  T* data() { return Spilled() ? m_heap.data() : m_inline.data(); }
  const T* data() const { return Spilled() ? m_heap.data() : m_inline.data(); }
  T* begin() { return data(); }
  T* end() { return data() + m_nSize; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + m_nSize; }

  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& back() { return data()[m_nSize - 1]; }
  const T& back() const { return data()[m_nSize - 1]; }

  void push_back(const T& value) {
    if (m_nSize < INLINE) {
      m_inline[m_nSize++] = value;
      return;
    }
    if (m_nSize == INLINE) {
      m_heap.assign(m_inline.begin(), m_inline.end());
    }
    m_heap.push_back(value);
    ++m_nSize;
  }
  void pop_back() {
    --m_nSize;
    if (m_nSize >= INLINE) {
      m_heap.pop_back();
      if (m_nSize == INLINE) {  // back into the object
        std::copy(m_heap.begin(), m_heap.end(), m_inline.begin());
        m_heap.clear();
      }
    }
  }
  void clear() {
    m_nSize = 0;
    m_heap.clear();
  }
  // Room for `count` without moving: only beyond what the object holds.
  void reserve(size_t count) {
    if (count > INLINE) {
      m_heap.reserve(count);
    }
  }

 private:
  bool Spilled() const { return m_nSize > INLINE; }

  std::array<T, INLINE> m_inline{};
  std::vector<T> m_heap;  // every element, once there are more than INLINE
  size_t m_nSize = 0;
};

}  // namespace epromasm
