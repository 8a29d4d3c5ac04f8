/*
 * Builds and queries a binary tree over flake records kept in block stores: each node's box is
 * split at the middle of its longest axis, and each child is either another node or a single
 * record, marked by a flag. Records come in first, through insert under a lock slot or through
 * appendRecords into an empty store. build then gathers them into scratch items and splits them
 * into nodes, either on one thread or with the top levels partitioned in parallel and the
 * remaining subtrees built side by side. nearest walks the finished tree, and free returns every
 * block.
 */
#include "carpaint/flake_tree.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "bitmaps/pixels/chunk_memory.h"
#include "carpaint/flake_jobs.h"
#include "carpaint/flake_partition.h"

namespace {

// Pending subtrees of one query held on the call stack up to this depth.
constexpr int inlineStackDepth = 256;

// Below this many records the build's passes over all of them cost less in one thread than starting threads for them.
constexpr int passesSharedFrom = 1 << 19;

// Squared distance from q to the node's box, 0 inside it; an axis adds only when q lies outside on
// that axis, e.g. box x in [0, 1] and q.x = 1.5 add 0.25. Being unweighted, it never exceeds the
// weighted distance testRecord measures to any point of the box, so pruning on it drops no closer
// record.
float boxDistanceSquared(const FlakeTreeNode& node, const float q[3]) {
  float d = 0.0f;
  for (int a = 0; a < 3; ++a) {
    if (q[a] < node.boxMin[a])
      d += (node.boxMin[a] - q[a]) * (node.boxMin[a] - q[a]);
    else if (q[a] > node.boxMax[a])
      d += (q[a] - node.boxMax[a]) * (q[a] - node.boxMax[a]);
  }
  return d;
}

void testRecord(const FlakeRecord* record, const float q[3], FlakeHit& best) {
  const float dx = record->pos[0] - q[0];
  const float dy = record->pos[1] - q[1];
  const float dz = record->pos[2] - q[2];
  // The z difference counts four times, as if doubled before squaring.
  const float d = dx * dx + dy * dy + 4.0f * dz * dz;
  // Strictly less: of two records at equal distance, the first one tested stays.
  if (d < best.distanceSquared) {
    best.distanceSquared = d;
    best.record = record;
  }
}

template <typename T>
uint64_t storeBytes(const KUtils::Sequence<T>& store) {
  uint64_t bytes = 0;
  for (const auto* block = store.firstBlock(); block; block = block->next)
    bytes += 32 + sizeof(T) * static_cast<uint64_t>(block->capacity);
  return bytes;
}

// Scratch items for a build, on large pages where the system has them: fresh memory is cheap to touch there.
FlakeBuildItems newBuildItems(int count) { return KUtils::makeZeroedArray<FlakeBuildItem>(static_cast<size_t>(count)); }

// The records of a part go to child 0 up to k; a split that leaves one side empty still puts one record there.
int childSplit(int notAbove, int count) { return notAbove == 0 ? 1 : (notAbove == count ? count - 1 : notAbove); }

}  // namespace

// One lock slot with no locking; both stores hold blockCapacity elements per block.
FlakeTree::FlakeTree() : records_(blockCapacity), nodes_(blockCapacity) { prepare(1, true); }

bool FlakeTree::prepare(int threadCount, bool freeFirst) {
  if (freeFirst)
    free();
  // Locking is on only when more than one thread inserts; the slot count is at least 1.
  locking_ = threadCount > 1;
  return lock_.setNumSlots(std::max(1, threadCount));
}

bool FlakeTree::insert(int slot, const FlakeRecord& record) {
  // A failed lockWrite is the only way this answers false.
  if (locking_ && !lock_.lockWrite(slot))
    return false;
  FlakeRecord* stored = nullptr;
  try {
    stored = records_.newElementLocked();
  } catch (...) {
    if (locking_)
      lock_.unlockWrite(slot);
    throw;
  }
  *stored = record;
  if (locking_)
    lock_.unlockWrite(slot);
  return true;
}

std::vector<FlakeRecord*> FlakeTree::appendRecords(int count) {
  std::vector<FlakeRecord*> blocks;
  // Only an empty store takes records this way; otherwise, and for count 0 or less, no blocks come
  // back.
  if (records_.count() != 0 || count <= 0)
    return blocks;
  blocks.reserve(static_cast<size_t>(count / blockCapacity + 1));
  // One pointer per block, each block taking as many of the remaining records as newElements
  // grants.
  for (int left = count; left > 0;) {
    int taken = 0;
    blocks.push_back(records_.newElements(left, taken));
    left -= taken;
  }
  return blocks;
}

FlakeTreeNode* FlakeTree::setUpNode(FlakeTreeNode* node, const FlakeBox& box) {
  for (int a = 0; a < 3; ++a) {
    node->boxMin[a] = box.min[a];
    node->boxMax[a] = box.max[a];
  }
  float extent[3];
  for (int a = 0; a < 3; ++a)
    extent[a] = node->boxMax[a] - node->boxMin[a];
  int axis = 0;
  // Strict comparisons make ties favour the lower axis: extents (2, 5, 5) choose axis 1.
  if (std::abs(extent[1]) > std::abs(extent[0]))
    axis = 1;
  if (std::abs(extent[2]) > std::abs(extent[axis]))
    axis = 2;
  // The flags hold only the axis here, which clears both record flags.
  node->flags = axis;
  node->split = 0.5f * (node->boxMin[axis] + node->boxMax[axis]);
  node->child[0].node = nullptr;
  node->child[1].node = nullptr;
  node->reserved = 1e18f;
  return node;
}

template <class NewNode, class More>
void FlakeTree::split(const BuildPart& part, NewNode newNode, More more) {
  // Reorders the part's own items in place, then recomputes each child's box from its items.
  const int notAbove =
      partitionItems(part.items, part.count, part.node->flags & FlakeTreeNode::axisMask, part.node->split);
  attachChildren(
      part, part.items, childSplit(notAbove, part.count), newNode,
      [](int, const BuildPart& child) { return itemBox(child.items, child.count); }, more);
}

template <class NewNode, class ChildBox, class More>
void FlakeTree::attachChildren(const BuildPart& part, FlakeBuildItem* items, int k, NewNode newNode,
                               ChildBox childBox, More more) {
  FlakeTreeNode* node = part.node;
  const BuildPart children[2] = {{nullptr, items, k, part.depth + 1},
                                 {nullptr, items + k, part.count - k, part.depth + 1}};
  // childSplit keeps both sides non-empty, so a child is either one record stored directly or a
  // new node of at least two records that is passed to `more`.
  for (int c = 0; c < 2; ++c) {
    if (children[c].count == 1) {
      node->child[c].record = children[c].items[0].record;
      node->flags |= c == 0 ? FlakeTreeNode::child0IsRecord : FlakeTreeNode::child1IsRecord;
    } else {
      node->child[c].node = setUpNode(newNode(), childBox(c, children[c]));
      more({node->child[c].node, children[c].items, children[c].count, children[c].depth});
    }
  }
}

template <class NewNode>
int FlakeTree::buildSubtree(const BuildPart& part, NewNode newNode) {
  // An explicit list of pending parts: coincident flakes make a chain as deep as their number.
  std::vector<BuildPart> pending{part};
  int depth = part.depth;
  while (!pending.empty()) {
    const BuildPart next = pending.back();
    pending.pop_back();
    // The depth returned is that of the deepest node split, never less than the part's own.
    depth = std::max(depth, next.depth);
    split(next, newNode, [&pending](const BuildPart& child) { pending.push_back(child); });
  }
  return depth;
}

std::vector<FlakeTree::NodeRun> FlakeTree::reserveNodes(int count) {
  std::vector<NodeRun> runs;
  runs.reserve(static_cast<size_t>(count / blockCapacity + 2));
  // The lock gives concurrent jobs disjoint runs of nodes; count 0 gives no runs.
  KUtils::SpinLockGuard guard(reserveLock_);
  for (int left = count; left > 0;) {
    int taken = 0;
    FlakeTreeNode* first = nodes_.newElements(left, taken);
    runs.push_back({first, taken});
    left -= taken;
  }
  return runs;
}

FlakeBox FlakeTree::gatherItems(FlakeBuildItem* items, KUtils::ThreadManager* manager, int threadCount) const {
  struct Gathered {
    const KUtils::Sequence<StoredFlakeRecord>::Block* block;
    int first;
    FlakeBox box;
  };
  std::vector<Gathered> blocks;
  // Each block's items start where the used counts of the blocks before it end, so every job
  // writes a range of its own.
  int first = 0;
  for (const auto* block = records_.firstBlock(); block; block = block->next) {
    blocks.push_back({block, first, FlakeBox()});
    first += block->used;
  }
  if (!runFlakeJobs(manager, threadCount, static_cast<int>(blocks.size()), [&blocks, items](int job) {
        Gathered& gathered = blocks[static_cast<size_t>(job)];
        FlakeBuildItem* item = items + gathered.first;
        FlakeBox box;
        for (int i = 0; i < gathered.block->used; ++i, ++item) {
          const FlakeRecord& record = gathered.block->elements[i];
          *item = {{record.pos[0], record.pos[1], record.pos[2]}, &record};
          box.widen(record.pos);
        }
        gathered.box = box;
      }))
    throw std::bad_alloc();
  FlakeBox box;
  for (const Gathered& gathered : blocks)
    box.widen(gathered.box);
  return box;
}

std::vector<FlakeTree::BuildPart> FlakeTree::splitTopLevels(const BuildPart& root, int shareBelow,
                                                            FlakeBuildItems& spare,
                                                            KUtils::ThreadManager* manager, int threadCount) {
  const auto newNode = [this] { return nodes_.newElementLocked(); };
  std::vector<BuildPart> level{root}, shared;
  // Small roots are split serially: parts smaller than shareBelow are set aside, and the larger
  // ones are split further.
  if (root.count < passesSharedFrom) {
    while (!level.empty()) {
      const BuildPart part = level.back();
      level.pop_back();
      maxDepth_ = std::max(maxDepth_, part.depth);
      split(part, newNode, [&](const BuildPart& child) { (child.count < shareBelow ? shared : level).push_back(child); });
    }
    return shared;
  }
  // Each level reads from one buffer and writes to the other at the same offsets, swapping them
  // after each level; the parts returned point into either, so spare must outlive them.
  spare = newBuildItems(root.count);
  FlakeBuildItem* from = root.items;
  FlakeBuildItem* to = spare.get();
  std::vector<PartitionTask> tasks;
  while (!level.empty()) {
    tasks.clear();
    for (const BuildPart& part : level) {
      maxDepth_ = std::max(maxDepth_, part.depth);
      tasks.push_back({part.items, to + (part.items - from), part.count, part.node->flags & FlakeTreeNode::axisMask,
                       part.node->split, 0, {}});
    }
    if (!partitionInParallel(tasks, manager, threadCount))
      throw std::bad_alloc();
    std::vector<BuildPart> next;
    for (size_t i = 0; i < level.size(); ++i) {
      const PartitionTask& task = tasks[i];
      const int k = childSplit(task.notAbove, task.count);
      // A side left empty takes one record of the other: the boxes of the sides are then not the children's. Such
      // parts (coincident records) shrink by one record per level, so they go to a single thread at once.
      const bool sidesAreChildren = k == task.notAbove;
      attachChildren(
          level[i], task.out, k, newNode,
          [&task, sidesAreChildren](int c, const BuildPart& child) {
            // When the sides are the children, the partition's side boxes are reused rather than
            // recomputed.
            return sidesAreChildren ? task.sideBox[c] : itemBox(child.items, child.count);
          },
          [&](const BuildPart& child) {
            (child.count < shareBelow || !sidesAreChildren ? shared : next).push_back(child);
          });
    }
    level.swap(next);
    std::swap(from, to);
  }
  return shared;
}

void FlakeTree::build(KUtils::ThreadManager* manager, int threadCount) {
  // Old nodes go first, so build can run again after more records arrive.
  nodes_.freeAllLocked();
  root_ = nullptr;
  maxDepth_ = std::max(maxDepth_, 1);
  const int count = records_.count();
  // With fewer than two records there is no root, and nearest finds nothing.
  if (count < 2)
    return;
  // Without a manager everything runs in the calling thread.
  const int threads = manager ? std::max(1, threadCount) : 1;

  const FlakeBuildItems items = newBuildItems(count);
  const FlakeBox box = gatherItems(items.get(), manager, count < passesSharedFrom ? 1 : threads);
  root_ = setUpNode(nodes_.newElementLocked(), box);
  const BuildPart root{root_, items.get(), count, 1};
  if (threads < 2) {
    maxDepth_ = std::max(maxDepth_, buildSubtree(root, [this] { return nodes_.newElementLocked(); }));
    return;
  }
  // Every part's subtree depends only on its own records, so building them side by side gives the same tree. Several
  // parts per thread, the largest first, keep the threads evenly busy.
  const int shareBelow = std::max(2, count / (4 * threads));
  FlakeBuildItems spare;
  std::vector<BuildPart> shared = splitTopLevels(root, shareBelow, spare, manager, threads);
  // Stable, so equal counts keep the order splitTopLevels returned them in.
  std::stable_sort(shared.begin(), shared.end(), [](const BuildPart& a, const BuildPart& b) { return a.count > b.count; });
  std::atomic<int> deepest{1};
  const bool built = runFlakeJobs(manager, threads, static_cast<int>(shared.size()), [&](int job) {
    const BuildPart& part = shared[static_cast<size_t>(job)];
    // A subtree over n records holds n - 1 nodes, the part's own node among them.
    const std::vector<NodeRun> runs = reserveNodes(part.count - 2);
    size_t run = 0;
    int taken = 0;
    // Moves on to the next run once the current one is used up.
    const int depth = buildSubtree(part, [&runs, &run, &taken] {
      if (taken == runs[run].count) {
        ++run;
        taken = 0;
      }
      return runs[run].first + taken++;
    });
    // Raises the shared maximum only if this depth exceeds it, retrying while other jobs change
    // it.
    int reached = deepest.load();
    while (depth > reached && !deepest.compare_exchange_weak(reached, depth)) {
    }
  });
  // A run that could not do every job leaves the tree unfinished.
  if (!built)
    throw std::bad_alloc();
  maxDepth_ = std::max(maxDepth_, deepest.load());
}

FlakeHit FlakeTree::nearest(const float q[3]) const {
  FlakeHit best;
  if (!root_)
    return best;
  // At most one pending subtree per level above the current node.
  const FlakeTreeNode* inlineStack[inlineStackDepth];
  std::vector<const FlakeTreeNode*> deepStack;
  const FlakeTreeNode** stack = inlineStack;
  // Deep trees, e.g. chains of coincident records, get a stack on the heap sized to the depth.
  if (maxDepth_ >= inlineStackDepth) {
    deepStack.resize(static_cast<size_t>(maxDepth_) + 1);
    stack = deepStack.data();
  }
  int pending = 0;
  const FlakeTreeNode* node = root_;
  while (node) {
    const FlakeTreeNode* next = nullptr;
    // A popped or reached node is skipped when its box lies farther than the best so far; equality
    // still enters it.
    if (boxDistanceSquared(*node, q) <= best.distanceSquared) {
      const int axis = node->flags & FlakeTreeNode::axisMask;
      const int nearChild = q[axis] > node->split ? 1 : 0;
      const int farChild = 1 - nearChild;
      const int recordFlag[2] = {FlakeTreeNode::child0IsRecord, FlakeTreeNode::child1IsRecord};
      // The far record is tested at once and the far node waits on the stack, while the near side
      // is followed next.
      if (node->flags & recordFlag[farChild])
        testRecord(node->child[farChild].record, q, best);
      else
        stack[pending++] = node->child[farChild].node;
      if (node->flags & recordFlag[nearChild])
        testRecord(node->child[nearChild].record, q, best);
      else
        next = node->child[nearChild].node;
    }
    if (!next && pending > 0)
      next = stack[--pending];
    node = next;
  }
  return best;
}

// Counts reserved capacity, not only the records and nodes in use.
uint64_t FlakeTree::memoryUsed() const { return storeBytes(records_) + storeBytes(nodes_); }

void FlakeTree::free(KUtils::ThreadManager* manager, int threadCount) {
  // The tree is emptied before its blocks are released.
  root_ = nullptr;
  maxDepth_ = 1;
  try {
    auto records = records_.takeBlocksLocked();
    auto nodes = nodes_.takeBlocksLocked();
    // A few blocks go faster here than threads can be started for them.
    const uint64_t blockRecords = static_cast<uint64_t>(records.size() + nodes.size()) * blockCapacity;
    // Fewer than passesSharedFrom elements' worth of blocks are released in this thread.
    if (blockRecords < passesSharedFrom)
      threadCount = 1;
    // Blocks a run leaves undone go with the lists.
    const int recordBlocks = static_cast<int>(records.size());
    // Each job releases one block: record blocks first, then node blocks.
    runFlakeJobs(manager, threadCount, recordBlocks + static_cast<int>(nodes.size()), [&](int job) {
      if (job < recordBlocks)
        records[static_cast<size_t>(job)].reset();
      else
        nodes[static_cast<size_t>(job - recordBlocks)].reset();
    });
  } catch (const std::bad_alloc&) {
    // No room for the lists: the blocks still go, here.
    records_.freeAllLocked();
    nodes_.freeAllLocked();
  }
}
