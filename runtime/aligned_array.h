// A run of objects built in place in one 128-byte aligned block: per-thread pools and lock slots.
#pragma once

#include <cstdint>
#include <new>

#include "runtime/aligned_memory.h"

namespace KUtils {

template <typename T>
class AlignedArray {
  static_assert(alignof(T) <= alignment, "the block's alignment must serve the elements'");

 public:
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
    T* elements = static_cast<T*>(alignedMalloc(static_cast<uint64_t>(count) * sizeof(T)));
    if (!elements)
      return false;
    int built = 0;
    try {
      for (; built < count; ++built)
        new (elements + built) T(args...);
    } catch (...) {
      destroy(elements, built);
      throw;
    }
    elements_ = elements;
    count_ = count;
    return true;
  }

  // Destroys the elements in order and frees the block.
  void clear() {
    destroy(elements_, count_);
    elements_ = nullptr;
    count_ = 0;
  }

  int count() const { return count_; }
  // The element at `index`, or null when the index lies outside the array.
  T* at(int index) const { return index >= 0 && index < count_ ? elements_ + index : nullptr; }
  T& operator[](int index) const { return elements_[index]; }

 private:
  static void destroy(T* elements, int count) {
    for (int i = 0; i < count; ++i)
      elements[i].~T();
    alignedFree(elements);
  }

  T* elements_ = nullptr;
  int count_ = 0;
};

}  // namespace KUtils
