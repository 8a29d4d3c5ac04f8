// A run of per-thread objects built in place in one 128-byte aligned block: per-thread pools and lock slots. Each
// object starts a span of its own, threadDataSpan bytes or a multiple of it after the one before: the threads write
// their objects on hot paths.
#pragma once

#include <cstdint>
#include <new>

#include "runtime/aligned_memory.h"

namespace KUtils {

template <typename T>
class AlignedArray {
  static_assert(alignof(T) <= alignment, "the block's alignment must serve the elements'");

 public:
  // The distance from one element to the next.
  static constexpr uint64_t stride = (sizeof(T) + threadDataSpan - 1) / threadDataSpan * threadDataSpan;

  AlignedArray() = default;
  AlignedArray(const AlignedArray&) = delete;
  AlignedArray& operator=(const AlignedArray&) = delete;
  ~AlignedArray() { clear(); }

  // Replaces the elements by `count` new ones, each built from `args`. Answers false, leaving the array empty, when the
  // count is negative or the block cannot be allocated. When a constructor throws, the elements already built are
  // destroyed, the block is freed and the exception passes on.
  template <typename... Args>
  bool create(int count, const Args&... args) {
    clear();
    if (count <= 0)
      return count == 0;
    auto* block = static_cast<unsigned char*>(alignedMalloc(static_cast<uint64_t>(count) * stride));
    if (!block)
      return false;
    int built = 0;
    try {
      for (; built < count; ++built)
        new (block + built * stride) T(args...);
    } catch (...) {
      destroy(block, built);
      throw;
    }
    block_ = block;
    count_ = count;
    return true;
  }

  // Destroys the elements in order and frees the block.
  void clear() {
    destroy(block_, count_);
    block_ = nullptr;
    count_ = 0;
  }

  int count() const { return count_; }
  // The element at `index`, or null when the index lies outside the array.
  T* at(int index) const { return index >= 0 && index < count_ ? element(block_, index) : nullptr; }
  T& operator[](int index) const { return *element(block_, index); }

 private:
  static T* element(unsigned char* block, int index) {
    return std::launder(reinterpret_cast<T*>(block + static_cast<uint64_t>(index) * stride));
  }
  static void destroy(unsigned char* block, int count) {
    for (int i = 0; i < count; ++i)
      element(block, i)->~T();
    alignedFree(block);
  }

  unsigned char* block_ = nullptr;
  int count_ = 0;
};

}  // namespace KUtils
