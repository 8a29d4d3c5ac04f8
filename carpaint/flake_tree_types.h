// The records and nodes of the flake tree, and the items its build sorts.
#pragma once

#include <cstdint>
#include <limits>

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

// A record with its position beside it, so that the build's passes read memory in order.
struct FlakeBuildItem {
  float pos[3];
  const FlakeRecord* record;
};

// A bounding box of positions; empty until widened.
struct FlakeBox {
  static constexpr float none = std::numeric_limits<float>::infinity();
  float min[3] = {none, none, none};
  float max[3] = {-none, -none, -none};

  void widen(const float pos[3]) {
    for (int a = 0; a < 3; ++a) {
      min[a] = pos[a] < min[a] ? pos[a] : min[a];
      max[a] = pos[a] > max[a] ? pos[a] : max[a];
    }
  }
  void widen(const FlakeBox& box) {
    for (int a = 0; a < 3; ++a) {
      min[a] = box.min[a] < min[a] ? box.min[a] : min[a];
      max[a] = box.max[a] > max[a] ? box.max[a] : max[a];
    }
  }
};
