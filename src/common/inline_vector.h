// A vector whose first elements live in the object itself: an expression's
// terms, names and operators are a handful, so that reading and working one
// out allocates nothing; a longer one moves to the heap, all of it. (Named as
// std::vector's members, which it stands in for.)
#pragma once

#include <algorithm>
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
  // Only the elements held are copied: the room past them holds nothing.
  CInlineVector(const CInlineVector& other) : m_heap(other.m_heap), m_nSize(other.m_nSize) {
    CopyInline(other);
  }
  CInlineVector& operator=(const CInlineVector& other) {
    if (this != &other) {
      m_heap = other.m_heap;
      m_nSize = other.m_nSize;
      CopyInline(other);
    }
    return *this;
  }
  // A vector moved from is empty, as std::vector's is.
  CInlineVector(CInlineVector&& other) noexcept
      : m_heap(std::move(other.m_heap)), m_nSize(other.m_nSize) {
    CopyInline(other);
    other.m_nSize = 0;
  }
  CInlineVector& operator=(CInlineVector&& other) noexcept {
    if (this != &other) {
      m_heap = std::move(other.m_heap);
      m_nSize = other.m_nSize;
      CopyInline(other);
      other.m_nSize = 0;
    }
    return *this;
  }
  ~CInlineVector() = default;

  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }

  T* data() { return Spilled() ? m_heap.data() : m_inline.m_items; }
  const T* data() const { return Spilled() ? m_heap.data() : m_inline.m_items; }
  T* begin() { return data(); }
  T* end() { return data() + m_nSize; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + m_nSize; }

  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& back() { return data()[m_nSize - 1]; }
  const T& back() const { return data()[m_nSize - 1]; }

  void push_back(const T& value) {
    if (m_nSize < INLINE) [[likely]] {
      m_inline.m_items[m_nSize++] = value;
      return;
    }
    PushSpilled(value);
  }
  void pop_back() {
    if (m_nSize <= INLINE) [[likely]] {
      --m_nSize;
      return;
    }
    PopSpilled();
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
  // Out of line, so that the common path of push_back and pop_back stays
  // short enough to be inlined.
  [[gnu::noinline]] void PushSpilled(const T& value) {
    if (m_nSize == INLINE) {
      m_heap.assign(m_inline.m_items, m_inline.m_items + INLINE);
    }
    m_heap.push_back(value);
    ++m_nSize;
  }
  [[gnu::noinline]] void PopSpilled() {
    --m_nSize;
    m_heap.pop_back();
    if (m_nSize == INLINE) {  // back into the object
      std::copy(m_heap.begin(), m_heap.end(), m_inline.m_items);
      m_heap.clear();
    }
  }

  bool Spilled() const { return m_nSize > INLINE; }
  // The room whole, a fixed size the compiler copies in a few moves,
  // cheaper than a copy of as many as are held.
  void CopyInline(const CInlineVector& other) { m_inline = other.m_inline; }

  // Left unset: an expression's vectors are made for every line that has
  // one, and most of their room is never used.
  union CStorage {
    CStorage() {}
    T m_items[INLINE];
  };
  CStorage m_inline;
  std::vector<T> m_heap;  // every element, once there are more than INLINE
  size_t m_nSize = 0;
};

}  // namespace epromasm
