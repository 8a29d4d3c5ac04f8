#include "carpaint/flake_tree.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

namespace {

// Pending subtrees of one query held on the call stack up to this depth.
constexpr int inlineStackDepth = 256;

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
  const float d = dx * dx + dy * dy + 4.0f * dz * dz;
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

}  // namespace

FlakeTree::FlakeTree() : records_(blockCapacity), nodes_(blockCapacity) { prepare(1, true); }

bool FlakeTree::prepare(int threadCount, bool freeFirst) {
  if (freeFirst)
    free();
  locking_ = threadCount > 1;
  return lock_.setNumSlots(std::max(1, threadCount));
}

bool FlakeTree::insert(int slot, const FlakeRecord& record) {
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
  if (records_.count() != 0 || count <= 0)
    return blocks;
  blocks.reserve(static_cast<size_t>(count / blockCapacity + 1));
  for (int i = 0; i < count; ++i) {
    FlakeRecord* record = records_.newElement();
    if (i % blockCapacity == 0)
      blocks.push_back(record);
  }
  return blocks;
}

// A node over the records: their bounding box, the axis of its largest extent and the middle of that extent.
FlakeTreeNode* FlakeTree::setUpNode(FlakeTreeNode* node, const BuildItem* items, int count) {
  // Gathered in locals: the node's own fields could alias the items, which would store them on every step.
  float boxMin[3] = {items[0].pos[0], items[0].pos[1], items[0].pos[2]};
  float boxMax[3] = {boxMin[0], boxMin[1], boxMin[2]};
  for (int i = 1; i < count; ++i)
    for (int a = 0; a < 3; ++a) {
      boxMin[a] = std::min(boxMin[a], items[i].pos[a]);
      boxMax[a] = std::max(boxMax[a], items[i].pos[a]);
    }
  for (int a = 0; a < 3; ++a) {
    node->boxMin[a] = boxMin[a];
    node->boxMax[a] = boxMax[a];
  }
  float extent[3];
  for (int a = 0; a < 3; ++a)
    extent[a] = node->boxMax[a] - node->boxMin[a];
  int axis = 0;
  if (std::abs(extent[1]) > std::abs(extent[0]))
    axis = 1;
  if (std::abs(extent[2]) > std::abs(extent[axis]))
    axis = 2;
  node->flags = axis;
  node->split = 0.5f * (node->boxMin[axis] + node->boxMax[axis]);
  node->child[0].node = nullptr;
  node->child[1].node = nullptr;
  node->reserved = 1e18f;
  return node;
}

template <class NewNode, class More>
void FlakeTree::split(const BuildPart& part, NewNode newNode, More more) {
  FlakeTreeNode* node = part.node;
  const int axis = node->flags & FlakeTreeNode::axisMask;
  int end = part.count;
  for (int i = 0; i < end;) {
    if (part.items[i].pos[axis] > node->split)
      std::swap(part.items[i], part.items[--end]);
    else
      ++i;
  }
  const int k = end == 0 ? 1 : (end == part.count ? part.count - 1 : end);
  const BuildPart children[2] = {{nullptr, part.items, k, part.depth + 1},
                                 {nullptr, part.items + k, part.count - k, part.depth + 1}};
  for (int c = 0; c < 2; ++c) {
    if (children[c].count == 1) {
      node->child[c].record = children[c].items[0].record;
      node->flags |= c == 0 ? FlakeTreeNode::child0IsRecord : FlakeTreeNode::child1IsRecord;
    } else {
      node->child[c].node = setUpNode(newNode(), children[c].items, children[c].count);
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
    depth = std::max(depth, next.depth);
    split(next, newNode, [&pending](const BuildPart& child) { pending.push_back(child); });
  }
  return depth;
}

std::vector<FlakeTreeNode*> FlakeTree::reserveNodes(int count) {
  std::vector<FlakeTreeNode*> nodes(static_cast<size_t>(count));
  KUtils::SpinLockGuard guard(reserveLock_);
  for (FlakeTreeNode*& node : nodes)
    node = nodes_.newElement();
  return nodes;
}

// The subtrees of the parts, one part per job, on the thread manager's threads.
class FlakeTree::SubtreeJobs : public KUtils::MultiThreadedFor {
 public:
  SubtreeJobs(FlakeTree& tree, const std::vector<BuildPart>& parts) : tree_(tree), parts_(parts) {}

  int maxDepth() const { return maxDepth_.load(); }
  bool failed() const { return failed_.load(); }

 protected:
  void processJob(int job, KUtils::ThreadData*, int, int) override {
    try {
      const BuildPart& part = parts_[static_cast<size_t>(job)];
      // A subtree over n records holds n - 1 nodes, the part's own node among them.
      const std::vector<FlakeTreeNode*> nodes = tree_.reserveNodes(part.count - 2);
      size_t taken = 0;
      const int depth = tree_.buildSubtree(part, [&nodes, &taken] { return nodes[taken++]; });
      int reached = maxDepth_.load();
      while (depth > reached && !maxDepth_.compare_exchange_weak(reached, depth)) {
      }
    } catch (const std::bad_alloc&) {
      failed_.store(true);
    } catch (const char*) {
      // The node store's out-of-memory text; build() reports it in the calling thread.
      failed_.store(true);
    }
  }

 private:
  FlakeTree& tree_;
  const std::vector<BuildPart>& parts_;
  std::atomic<int> maxDepth_{1};
  std::atomic<bool> failed_{false};
};

void FlakeTree::build(KUtils::ThreadManager* manager, int threadCount) {
  nodes_.freeAllLocked();
  root_ = nullptr;
  maxDepth_ = std::max(maxDepth_, 1);
  const int count = records_.count();
  if (count < 2)
    return;

  std::vector<BuildItem> items;
  items.reserve(static_cast<size_t>(count));
  for (const auto* block = records_.firstBlock(); block; block = block->next)
    for (int i = 0; i < block->used; ++i) {
      const FlakeRecord& record = block->elements[i];
      items.push_back({{record.pos[0], record.pos[1], record.pos[2]}, &record});
    }

  const auto newNode = [this] { return nodes_.newElementLocked(); };
  root_ = setUpNode(newNode(), items.data(), count);
  const BuildPart root{root_, items.data(), count, 1};
  if (!manager || threadCount < 2) {
    maxDepth_ = std::max(maxDepth_, buildSubtree(root, newNode));
    return;
  }
  // The first levels here, until the parts are small enough to share out; every part's subtree depends only on its
  // own records, so building them side by side gives the same tree.
  const int shareBelow = std::max(2, count / (2 * threadCount));
  std::vector<BuildPart> large{root}, shared;
  while (!large.empty()) {
    const BuildPart part = large.back();
    large.pop_back();
    maxDepth_ = std::max(maxDepth_, part.depth);
    split(part, newNode, [&](const BuildPart& child) { (child.count < shareBelow ? shared : large).push_back(child); });
  }
  SubtreeJobs jobs(*this, shared);
  // A run that could not do every job leaves the tree unfinished.
  if (!jobs.run(manager, static_cast<int>(shared.size()), threadCount, 0, 1) || jobs.failed())
    throw std::bad_alloc();
  maxDepth_ = std::max(maxDepth_, jobs.maxDepth());
}

FlakeHit FlakeTree::nearest(const float q[3]) const {
  FlakeHit best;
  if (!root_)
    return best;
  // At most one pending subtree per level above the current node.
  const FlakeTreeNode* inlineStack[inlineStackDepth];
  std::vector<const FlakeTreeNode*> deepStack;
  const FlakeTreeNode** stack = inlineStack;
  if (maxDepth_ >= inlineStackDepth) {
    deepStack.resize(static_cast<size_t>(maxDepth_) + 1);
    stack = deepStack.data();
  }
  int pending = 0;
  const FlakeTreeNode* node = root_;
  while (node) {
    const FlakeTreeNode* next = nullptr;
    if (boxDistanceSquared(*node, q) <= best.distanceSquared) {
      const int axis = node->flags & FlakeTreeNode::axisMask;
      const int nearChild = q[axis] > node->split ? 1 : 0;
      const int farChild = 1 - nearChild;
      const int recordFlag[2] = {FlakeTreeNode::child0IsRecord, FlakeTreeNode::child1IsRecord};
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

uint64_t FlakeTree::memoryUsed() const { return storeBytes(records_) + storeBytes(nodes_); }

void FlakeTree::free() {
  records_.freeAllLocked();
  nodes_.freeAllLocked();
  root_ = nullptr;
  maxDepth_ = 1;
}
