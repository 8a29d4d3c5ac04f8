#include "carpaint/flake_tree.h"

#include <algorithm>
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

// A node over the records: their bounding box, the axis of its largest extent and the middle of that extent.
FlakeTreeNode* FlakeTree::newNode(const BuildItem* items, int count) {
  FlakeTreeNode* node = nodes_.newElementLocked();
  for (int a = 0; a < 3; ++a) {
    node->boxMin[a] = items[0].pos[a];
    node->boxMax[a] = items[0].pos[a];
  }
  for (int i = 1; i < count; ++i)
    for (int a = 0; a < 3; ++a) {
      node->boxMin[a] = std::min(node->boxMin[a], items[i].pos[a]);
      node->boxMax[a] = std::max(node->boxMax[a], items[i].pos[a]);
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

void FlakeTree::build() {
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

  // Built from an explicit list of pending parts: coincident flakes make a chain as deep as their number.
  struct Part {
    FlakeTreeNode* node;
    BuildItem* items;
    int count;
    int depth;
  };
  std::vector<Part> pending;
  root_ = newNode(items.data(), count);
  pending.push_back({root_, items.data(), count, 1});
  while (!pending.empty()) {
    const Part part = pending.back();
    pending.pop_back();
    maxDepth_ = std::max(maxDepth_, part.depth);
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
    const Part children[2] = {{nullptr, part.items, k, part.depth + 1},
                              {nullptr, part.items + k, part.count - k, part.depth + 1}};
    for (int c = 0; c < 2; ++c) {
      if (children[c].count == 1) {
        node->child[c].record = children[c].items[0].record;
        node->flags |= c == 0 ? FlakeTreeNode::child0IsRecord : FlakeTreeNode::child1IsRecord;
      } else {
        node->child[c].node = newNode(children[c].items, children[c].count);
        pending.push_back({node->child[c].node, children[c].items, children[c].count, children[c].depth});
      }
    }
  }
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
