// The build records of the face tree: a stack of records in blocks, read and rewritten by index while a node is
// partitioned, pushed and popped at the end. Blocks stay when the stack is reset, so a worker's pool keeps its memory
// from build to build.
#pragma once

#include <algorithm>
#include <memory>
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
  Record& operator[](int i) { return blocks_[size_t(i / kBlockCapacity)]->elements[i % kBlockCapacity]; }
  // Calls visit(record) on the first `count` records in order, block by block; it stops when visit answers false.
  // Answers whether every record was visited. visit may push.
  template <class Visit>
  bool visitFirst(int count, Visit visit) {
    for (int first = 0; first < count; first += kBlockCapacity) {
      Record* records = blocks_[size_t(first / kBlockCapacity)]->elements;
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
      blocks_.emplace_back(Block::create(kBlockCapacity));
    }
    (*this)[count_++] = record;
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
  using Block = _SequenceBlock<Record>;
  std::vector<std::unique_ptr<Block>> blocks_;
  int count_ = 0;
};

}  // namespace KUtils
