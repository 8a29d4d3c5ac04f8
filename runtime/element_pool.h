// The pool of one render thread: pooled objects handed out and taken back without a lock or an allocation.
#pragma once

#include "runtime/sequence.h"

namespace KUtils {

// A pooled object: the object itself followed by the link to the next free element of its pool.
template <typename T>
class PoolElement : public T {
 public:
  PoolElement* nextFree = nullptr;
};

template <typename T>
class ElementPool {
 public:
  static constexpr int defaultBlockCapacity = 10;

  explicit ElementPool(int blockCapacity = defaultBlockCapacity) : blocks_(blockCapacity) {}
  ElementPool(const ElementPool&) = delete;
  ElementPool& operator=(const ElementPool&) = delete;

  // The element given back last, else a new one (which may throw, as a block does). Elements come back as they were
  // given: the caller sets them up again.
  PoolElement<T>* take() {
    PoolElement<T>* element = freeList_;
    if (!element)
      return fresh();
    freeList_ = element->nextFree;
    element->nextFree = nullptr;
    return element;
  }

  // Puts the element back for the next take; null is ignored.
  void give(PoolElement<T>* element) {
    if (!element)
      return;
    element->nextFree = freeList_;
    freeList_ = element;
  }

  // Elements out: those taken from the blocks less those back on the free list. Walks the free list, so it is for
  // the owner's checks between renders; the hot paths keep no count.
  int handedOut() const {
    int free = 0;
    for (const PoolElement<T>* element = freeList_; element; element = element->nextFree)
      ++free;
    return blocks_.count() - free;
  }

  int blockCapacity() const { return blocks_.blockCapacity(); }
  const Sequence<PoolElement<T>>& blocks() const { return blocks_; }

 private:
  // Out of line, so that a take from the free list saves no registers for the block allocation.
  [[gnu::noinline]] PoolElement<T>* fresh() {
    PoolElement<T>* element = blocks_.newElement();
    element->nextFree = nullptr;
    return element;
  }

  PoolElement<T>* freeList_ = nullptr;
  Sequence<PoolElement<T>> blocks_;
};

}  // namespace KUtils
