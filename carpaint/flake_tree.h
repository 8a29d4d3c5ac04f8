// The scattered flakes in a bounding-volume tree, for the nearest flake of every texel of the flake maps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bitmaps/pixels/chunk_memory.h"
#include "carpaint/flake_tree_types.h"
#include "runtime/multi_threaded_for.h"
#include "runtime/sequence.h"
#include "runtime/slot_rw_lock.h"

// Scratch items of a build.
using FlakeBuildItems = std::unique_ptr<FlakeBuildItem[], KUtils::ZeroedChunkDeleter>;

struct FlakeHit {
  const FlakeRecord* record = nullptr;  // null: no flake
  float distanceSquared = 1e18f;
};

class FlakeTree {
 public:
  static constexpr int blockCapacity = 20000;

  FlakeTree();
  FlakeTree(const FlakeTree&) = delete;
  FlakeTree& operator=(const FlakeTree&) = delete;

  // Sizes the lock for threadCount slots (and frees everything first when freeFirst); false when the lock cannot be
  // sized. Only while no other thread uses the tree.
  bool prepare(int threadCount, bool freeFirst);
  // Copies a record into the store; false for a slot outside the lock. May throw the store's out-of-memory text.
  bool insert(int slot, const FlakeRecord& record);
  // Appends `count` unset records to an empty store, for many threads to write at once; answers where each block of
  // blockCapacity records starts (record i at blocks[i / blockCapacity] + i % blockCapacity). Only while no other
  // thread uses the tree. May throw the store's out-of-memory text.
  std::vector<FlakeRecord*> appendRecords(int count);
  // Builds the tree over every record inserted, with midpoint splits over the records' positions. With a thread
  // manager the build runs on up to threadCount of its threads: the first levels split in pieces side by side, the
  // subtrees below them one per thread; the tree is the same. May throw std::bad_alloc or the store's out-of-memory
  // text.
  void build(KUtils::ThreadManager* manager = nullptr, int threadCount = 1);
  // The record nearest to q (squared distance dx² + dy² + 4 dz²); the first one found wins among equal distances.
  // The tree must not change meanwhile: many threads may ask at once, each under readLock of its own slot.
  FlakeHit nearest(const float q[3]) const;
  bool lockRead(int slot) { return lock_.lockRead(slot); }
  bool unlockRead(int slot) { return lock_.unlockRead(slot); }
  // Whether queries must hold a read lock (prepared for more than one thread), and the lock's slot count.
  bool locking() const { return locking_ != 0; }
  int lockSlots() const { return lock_.numSlots(); }

  // Bytes held by both stores.
  uint64_t memoryUsed() const;
  // Releases every block of both stores, with a thread manager on up to threadCount of its threads.
  void free(KUtils::ThreadManager* manager = nullptr, int threadCount = 1);

  const FlakeTreeNode* root() const { return root_; }
  int maxDepth() const { return maxDepth_; }
  int recordCount() const { return records_.count(); }
  // Every record in the order of insertion.
  const KUtils::Sequence<StoredFlakeRecord>& records() const { return records_; }

 private:
  // A node still to split over its records.
  struct BuildPart {
    FlakeTreeNode* node;
    FlakeBuildItem* items;
    int count;
    int depth;
  };

  // Every record with its position, in store order, on up to threadCount threads; answers their box.
  FlakeBox gatherItems(FlakeBuildItem* items, KUtils::ThreadManager* manager, int threadCount) const;
  // A node over the box: the axis of its largest extent and the middle of that extent.
  static FlakeTreeNode* setUpNode(FlakeTreeNode* node, const FlakeBox& box);
  // Splits the part's node: its children become records or nodes from newNode(); their parts go to more().
  template <class NewNode, class More>
  void split(const BuildPart& part, NewNode newNode, More more);
  // Gives the part's node its children over items[0, k) and items[k, count), boxed by childBox(c, child part).
  template <class NewNode, class ChildBox, class More>
  void attachChildren(const BuildPart& part, FlakeBuildItem* items, int k, NewNode newNode, ChildBox childBox,
                      More more);
  // Splits the root and the parts below it level by level (for many records each level's parts side by side in
  // pieces, into `spare` items made here and back); answers the parts of fewer than shareBelow records, left for one
  // thread each, whose items lie in the root's or in `spare`.
  std::vector<BuildPart> splitTopLevels(const BuildPart& root, int shareBelow,
                                        FlakeBuildItems& spare, KUtils::ThreadManager* manager,
                                        int threadCount);
  // Splits the part and everything below it; answers the largest depth reached.
  template <class NewNode>
  int buildSubtree(const BuildPart& part, NewNode newNode);
  // Nodes side by side in one block of the store.
  struct NodeRun {
    FlakeTreeNode* first;
    int count;
  };
  // Takes `count` nodes from the store at once, whole runs at a time, for a subtree built beside others.
  std::vector<NodeRun> reserveNodes(int count);

  FlakeTreeNode* root_ = nullptr;
  int maxDepth_ = 1;
  KUtils::Sequence<StoredFlakeRecord> records_;
  KUtils::Sequence<FlakeTreeNode> nodes_;
  KUtils::SlotRWLock lock_;
  int locking_ = 0;
  KUtils::CriticalSection reserveLock_{KUtils::CriticalSection::initSpin};
};
