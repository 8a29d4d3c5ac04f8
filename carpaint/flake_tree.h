// The scattered flakes in a bounding-volume tree, for the nearest flake of every texel of the flake maps.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/multi_threaded_for.h"
#include "runtime/sequence.h"
#include "runtime/slot_rw_lock.h"

struct FlakeRecord {
  float pos[3];
  float normal[3];
  float radius;
  uint32_t seed;
};

struct FlakeTreeNode;

// A child of a node: another node, or a record when the node's leaf flag for that child is set.
union FlakeTreeChild {
  FlakeTreeNode* node;
  const FlakeRecord* record;
};

struct FlakeTreeNode {
  static constexpr int axisMask = 3;
  static constexpr int child0IsRecord = 0x80;
  static constexpr int child1IsRecord = 0x40;

  // Every field is set when the build fills the node; leaving them unset here spares a new block of nodes a zeroing
  // pass, so its pages are first touched by the thread that builds them.
  FlakeTreeNode() {}

  float boxMin[3];
  float boxMax[3];
  int flags;
  float split;
  FlakeTreeChild child[2];
  float reserved;
};

// A record in the tree's store: left unset until written, so that a new block of records costs no zeroing pass and
// its pages are first touched by the thread that writes them.
struct StoredFlakeRecord : FlakeRecord {
  StoredFlakeRecord() {}
};

static_assert(sizeof(FlakeRecord) == 32 && sizeof(StoredFlakeRecord) == 32, "the memory count assumes 32-byte records");
static_assert(sizeof(FlakeTreeNode) == 56, "the memory count assumes 56-byte nodes");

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
  // manager the subtrees below the first levels are built on up to threadCount of its threads; the tree is the same.
  // May throw std::bad_alloc or the store's out-of-memory text.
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
  void free();

  const FlakeTreeNode* root() const { return root_; }
  int maxDepth() const { return maxDepth_; }
  int recordCount() const { return records_.count(); }
  // Every record in the order of insertion.
  const KUtils::Sequence<StoredFlakeRecord>& records() const { return records_; }

 private:
  // A record with its position beside it, so that the build's passes read memory in order.
  struct BuildItem {
    float pos[3];
    const FlakeRecord* record;
  };
  // A node still to split over its records.
  struct BuildPart {
    FlakeTreeNode* node;
    BuildItem* items;
    int count;
    int depth;
  };
  class SubtreeJobs;

  static FlakeTreeNode* setUpNode(FlakeTreeNode* node, const BuildItem* items, int count);
  // Splits the part's node: its children become records or nodes from newNode(); their parts go to more().
  template <class NewNode, class More>
  void split(const BuildPart& part, NewNode newNode, More more);
  // Splits the part and everything below it; answers the largest depth reached.
  template <class NewNode>
  int buildSubtree(const BuildPart& part, NewNode newNode);
  // Takes `count` nodes from the store at once, for a subtree built beside others.
  std::vector<FlakeTreeNode*> reserveNodes(int count);

  FlakeTreeNode* root_ = nullptr;
  int maxDepth_ = 1;
  KUtils::Sequence<StoredFlakeRecord> records_;
  KUtils::Sequence<FlakeTreeNode> nodes_;
  KUtils::SlotRWLock lock_;
  int locking_ = 0;
  KUtils::CriticalSection reserveLock_{KUtils::CriticalSection::initSpin};
};
