// An append-only array in blocks of a fixed size that never move: it touches
// only the memory it keeps (a vector that doubles touches twice that, and
// every fresh page is a fault of the kernel's), and a reference to an
// element stays valid while others are appended.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace epromasm {

template <typename T, size_t BLOCK_SHIFT = 8>
class CBlockArray {
 public:
  static constexpr size_t BLOCK_SIZE = size_t{1} << BLOCK_SHIFT;

  CBlockArray() = default;
  CBlockArray(const CBlockArray& other) { *this = other; }
  CBlockArray& operator=(const CBlockArray& other) {
    if (this != &other) {
      m_blocks.clear();
      m_nSize = 0;
      for (size_t i = 0; i < other.m_nSize; ++i) {
        push_back(other[i]);
      }
    }
    return *this;
  }
  CBlockArray(CBlockArray&&) noexcept = default;
  CBlockArray& operator=(CBlockArray&&) noexcept = default;
  ~CBlockArray() = default;

  size_t size() const { return m_nSize; }
  bool empty() const { return m_nSize == 0; }

  T& operator[](size_t i) { return m_blocks[i >> BLOCK_SHIFT][i & (BLOCK_SIZE - 1)]; }
  const T& operator[](size_t i) const { return m_blocks[i >> BLOCK_SHIFT][i & (BLOCK_SIZE - 1)]; }

  T& push_back(T value) {
    if (NeedsBlock()) [[unlikely]] {
      AddBlock();
    }
    return PushWithRoom(std::move(value));
  }

  // Whether the next push starts a new block. (push_back's steps apart, for
  // a caller that pushes in its fast path and adds the block in a call it
  // ends with.)
  bool NeedsBlock() const { return (m_nSize & (BLOCK_SIZE - 1)) == 0; }
  // Out of line, so that a push that finds room saves no registers for it.
  [[gnu::noinline]] void AddBlock() { m_blocks.push_back(std::make_unique<T[]>(BLOCK_SIZE)); }
  // A push where NeedsBlock() is false, or AddBlock() came after it.
  T& PushWithRoom(T value) {
    T& slot = (*this)[m_nSize++];
    slot = std::move(value);
    return slot;
  }

 private:
  std::vector<std::unique_ptr<T[]>> m_blocks;
  size_t m_nSize = 0;
};

}  // namespace epromasm
