// One element pool per render thread, indexed by the thread index of the renderer's shading context.
#pragma once

#include "runtime/aligned_array.h"
#include "runtime/element_pool.h"

namespace KUtils {

template <typename T>
class PerThreadPools {
 public:
  // The capacity of the pools' blocks: 10 for BSDFs, 1000 for the IES light's samplers.
  explicit PerThreadPools(int blockCapacity = ElementPool<T>::defaultBlockCapacity) : blockCapacity_(blockCapacity) {}
  PerThreadPools(const PerThreadPools&) = delete;
  PerThreadPools& operator=(const PerThreadPools&) = delete;

  // Frees the pools and builds `count` fresh ones. Without memory for them (or for a negative count) the set stays
  // empty and answers no pool.
  void init(int count) { pools_.create(count, blockCapacity_); }

  // Destroys every pool with every element, handed out or not: only when no element is in use.
  void freePools() { pools_.clear(); }

  // The pool of the render thread with that index, or null when the set has no such pool.
  ElementPool<T>* pool(int threadIndex) const { return pools_.at(threadIndex); }
  int count() const { return pools_.count(); }
  // Elements out in all the pools (ElementPool::handedOut).
  int handedOut() const {
    int out = 0;
    for (int index = 0; index < pools_.count(); ++index)
      out += pools_[index].handedOut();
    return out;
  }

 private:
  AlignedArray<ElementPool<T>> pools_;
  const int blockCapacity_;
};

}  // namespace KUtils
