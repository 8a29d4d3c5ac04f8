// The build records of the face tree: a stack of records in blocks, read and rewritten by index while a node is
// partitioned, pushed and popped at the end. Blocks stay when the stack is reset, so a worker's pool keeps its memory
// from build to build. A block's records are built as they are pushed: every record is written before it is read, and
// building a whole block up front would touch its fresh memory twice.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "runtime/sequence.h"
#include "vectordispl/sd_tree_types.h"

namespace KUtils {

template <class Face>
class SDRecordPool {
 public:
  using Record = SDFaceRecord<Face>;
  static constexpr int kBlockCapacity = 20000;

  int count() const { return count_; }
  // One of the records pushed (below the count).
  Record& operator[](int i) { return blocks_[size_t(i / kBlockCapacity)].get()[i % kBlockCapacity]; }
  // Calls visit(record) on the first `count` records in order, block by block; it stops when visit answers false.
  // Answers whether every record was visited. visit may push.
  template <class Visit>
  bool visitFirst(int count, Visit visit) {
    for (int first = 0; first < count; first += kBlockCapacity) {
      Record* records = blocks_[size_t(first / kBlockCapacity)].get();
      const int end = std::min(count - first, kBlockCapacity);
      for (int i = 0; i < end; ++i)
        if (!visit(records[i])) return false;
    }
    return true;
  }

  // Throws "[_SequenceBlock] Could not allocate memory" when a block cannot be had.
  void push(const Record& record) {
    if (count_ == int(blocks_.size()) * kBlockCapacity) {
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(newBlock());
    }
    new (&blocks_[size_t(count_ / kBlockCapacity)].get()[count_ % kBlockCapacity]) Record(record);
    ++count_;
  }
  Record pop() { return (*this)[--count_]; }
  // Keeps the first `count` records.
  void truncate(int count) { count_ = count; }
  // Empty, with the blocks kept.
  void reset() { count_ = 0; }
  void freeAll() {
    blocks_.clear();
    count_ = 0;
  }

 private:
  struct FreeStorage {
    void operator()(Record* storage) const { ::operator delete(storage); }
  };
  using Block = std::unique_ptr<Record, FreeStorage>;
  static_assert(std::is_trivially_destructible<Record>::value, "records are dropped without being destroyed");

  static Block newBlock() {
    void* storage = ::operator new(sizeof(Record) * kBlockCapacity, std::nothrow);
    if (!storage) throw _SequenceBlock<Record>::outOfMemory;
    return Block(static_cast<Record*>(storage));
  }

  std::vector<Block> blocks_;
  int count_ = 0;
};

}  // namespace KUtils
