// Block sequences: chains of fixed-capacity blocks that hand out elements in order and free them all at once.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "runtime/critical_section.h"

// One block of a sequence. All its elements are built when the block is, and destroyed with it.
template <typename T>
struct _SequenceBlock {
  // Throws the C string "[_SequenceBlock] Could not allocate memory" when the elements cannot be allocated.
  explicit _SequenceBlock(int blockCapacity)
      : capacity(blockCapacity), elements(new(std::nothrow) T[static_cast<size_t>(blockCapacity)]()) {
    if (!elements)
      throw outOfMemory;
  }
  _SequenceBlock(const _SequenceBlock&) = delete;
  _SequenceBlock& operator=(const _SequenceBlock&) = delete;
  ~_SequenceBlock() { delete[] elements; }

  // A block, or the same exception when even its header cannot be allocated.
  static _SequenceBlock* create(int blockCapacity) {
    _SequenceBlock* block = new (std::nothrow) _SequenceBlock(blockCapacity);
    if (!block)
      throw outOfMemory;
    return block;
  }

  static constexpr const char* outOfMemory = "[_SequenceBlock] Could not allocate memory";

  _SequenceBlock* next = nullptr;
  _SequenceBlock* prev = nullptr;
  int used = 0;
  const int capacity;
  T* const elements;
};

namespace KUtils {

template <typename T>
class Sequence {
 public:
  using Block = _SequenceBlock<T>;

  // A capacity below 1 is taken as 1: a block must hold the element it is built for.
  explicit Sequence(int blockCapacity) : lock_(CriticalSection::initSpin) { init(blockCapacity); }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { freeAllLocked(); }

  // Forgets the blocks (without freeing them) and sets the capacity of new blocks.
  void init(int blockCapacity) {
    first_ = nullptr;
    current_ = nullptr;
    count_ = 0;
    blockCapacity_ = blockCapacity < 1 ? 1 : blockCapacity;
  }

  // The next element in order; a new block is built when the current ones are full (and may throw, as a block does).
  // Only one thread at a time may call it.
  T* newElement() {
    Block* last = nullptr;
    for (Block* block = current_; block; block = block->next) {
      if (block->used < block->capacity) {
        current_ = block;
        return handOut(block);
      }
      last = block;
    }
    return handOut(appendBlock(last, blockCapacity_));
  }

  // Up to `count` (at least 1) elements in order, all in one block: fewer when that block fills first. `taken` tells
  // how many. Only one thread at a time may call it; may throw as newElement does.
  T* newElements(int count, int& taken) {
    T* first = newElement();
    const int more = std::max(0, std::min(count - 1, current_->capacity - current_->used));
    current_->used += more;
    count_ += more;
    taken = 1 + more;
    return first;
  }

  // `count` consecutive elements in one block: the current block when it has room for all of them, else a new one of
  // max(block capacity, count) elements (the rest of the current one stays unused). Null for a count below 1. Only
  // one thread at a time may call it; may throw as newElement does.
  T* newRun(int count) {
    if (count < 1)
      return nullptr;
    Block* last = nullptr;
    if (T* run = runInBlocks(count, last))
      return run;
    return handOutRun(appendBlock(last, std::max(blockCapacity_, count)), count);
  }

  // newRun for many threads at once. A new block is built outside the lock: building it touches all of its fresh
  // memory, which is slow, and the other threads need not wait for that. When another thread made room meanwhile,
  // the run comes from there and the block built is dropped.
  T* newRunLocked(int count) {
    if (count < 1)
      return nullptr;
    Block* last = nullptr;
    {
      SpinLockGuard guard(lock_);
      if (T* run = runInBlocks(count, last))
        return run;
    }
    std::unique_ptr<Block> block(Block::create(std::max(blockCapacity_, count)));
    SpinLockGuard guard(lock_);
    if (T* run = runInBlocks(count, last))
      return run;
    return handOutRun(link(last, block.release()), count);
  }

  // newElement for many threads at once.
  T* newElementLocked() {
    SpinLockGuard guard(lock_);
    return newElement();
  }

  // Destroys every block with every element, handed out or not; the capacity stays.
  void freeAll() {
    for (Block* block = first_; block;) {
      Block* next = block->next;
      delete block;
      block = next;
    }
    init(blockCapacity_);
  }

  void freeAllLocked() {
    SpinLockGuard guard(lock_);
    freeAll();
  }

  // Hands every block over to the caller, who may free them elsewhere (several side by side, say), and leaves the
  // sequence empty. May throw std::bad_alloc, leaving the sequence as it was.
  std::vector<std::unique_ptr<Block>> takeBlocksLocked() {
    SpinLockGuard guard(lock_);
    size_t count = 0;
    for (Block* block = first_; block; block = block->next)
      ++count;
    std::vector<std::unique_ptr<Block>> blocks;
    blocks.reserve(count);
    for (Block* block = first_; block;) {
      Block* next = block->next;
      block->next = block->prev = nullptr;
      blocks.emplace_back(block);
      block = next;
    }
    init(blockCapacity_);
    return blocks;
  }

  // Elements handed out since the sequence was last freed.
  int count() const { return count_; }
  // The same, read while other threads may be adding.
  int countLocked() {
    SpinLockGuard guard(lock_);
    return count_;
  }
  // Runs `visit(block)` on every block in order under the lock (to sum their sizes while others add, say).
  template <typename Visit>
  void forEachBlockLocked(Visit visit) {
    SpinLockGuard guard(lock_);
    for (const Block* block = first_; block; block = block->next)
      visit(*block);
  }
  int blockCapacity() const { return blockCapacity_; }
  // The chain of blocks in order, for walking every element.
  const Block* firstBlock() const { return first_; }

 private:
  // The first block from `current` on with room for `count` elements hands them out; null when none has, with
  // `last` the last block walked (null when there is none).
  T* runInBlocks(int count, Block*& last) {
    last = nullptr;
    for (Block* block = current_; block; block = block->next) {
      if (block->capacity - block->used >= count) {
        current_ = block;
        return handOutRun(block, count);
      }
      last = block;
    }
    return nullptr;
  }
  // A new block after `last` (or the first one), made current; may throw as a block does.
  Block* appendBlock(Block* last, int capacity) { return link(last, Block::create(capacity)); }
  Block* link(Block* last, Block* block) {
    block->prev = last;
    if (last)
      last->next = block;
    else
      first_ = block;
    current_ = block;
    return block;
  }
  T* handOut(Block* block) {
    ++count_;
    return &block->elements[block->used++];
  }
  T* handOutRun(Block* block, int count) {
    T* run = &block->elements[block->used];
    block->used += count;
    count_ += count;
    return run;
  }

  Block* first_;
  Block* current_;
  int count_;
  int blockCapacity_;
  CriticalSection lock_;
};

}  // namespace KUtils
