// The records of the texture-space face kd-tree: faces, nodes, build records, boxes, and the ray and hit of a query.
#pragma once

#include <cstdint>

namespace KUtils {

// One triangle: a corner, its two edges from it and its normal (not necessarily unit length).
struct TexFace {
  float p0[3];
  float e1[3];
  float e2[3];
  double n[3];
  int faceIndex;  // the owner's face number
};

// Six floats: min x, y, z, then max x, y, z. An empty box has min above max on every axis.
struct SDBox {
  float min[3] = {1e20f, 1e20f, 1e20f};
  float max[3] = {-1e20f, -1e20f, -1e20f};

  bool emptyOn(int axis) const { return min[axis] > max[axis]; }
  bool empty() const { return emptyOn(0) || emptyOn(1) || emptyOn(2); }
  void grow(const float p[3]) {
    for (int a = 0; a < 3; ++a) {
      if (p[a] < min[a]) min[a] = p[a];
      if (p[a] > max[a]) max[a] = p[a];
    }
  }
  void grow(const SDBox& box) {
    for (int a = 0; a < 3; ++a) {
      if (box.min[a] < min[a]) min[a] = box.min[a];
      if (box.max[a] > max[a]) max[a] = box.max[a];
    }
  }
  void intersect(const SDBox& box) {
    for (int a = 0; a < 3; ++a) {
      if (box.min[a] > min[a]) min[a] = box.min[a];
      if (box.max[a] < max[a]) max[a] = box.max[a];
    }
  }
};

// A tree node. An inner node keeps its split position and, tagged with its axis (0, 1, 2) in the two low bits, the
// first of its two children (lower side, then upper side, allocated together); a leaf keeps its face count and,
// tagged 3, its run of face pointers. In the bytes the pointer's alignment leaves free, a leaf keeps the index of its
// first face group (SDFaceGroupStore) and an inner node the number of nodes below it, which lie together from its
// children on once the tree is laid out in depth-first order. A new node is an empty leaf.
template <class Face>
struct SDNode {
  static constexpr uintptr_t kLeafTag = 3;
  // Set beside a leaf's group index when every face's normal is exactly its edges' cross product.
  static constexpr uint32_t kEdgeNormals = uint32_t(1) << 31;

  union {
    float split;
    int count;
  };
  union {
    uint32_t groups;
    uint32_t below;
  };
  uintptr_t link = kLeafTag;

  SDNode() : count(0), groups(0) {}

  bool isLeaf() const { return (link & 3) == kLeafTag; }
  int axis() const { return int(link & 3); }
  SDNode* children() const { return reinterpret_cast<SDNode*>(link & ~uintptr_t(3)); }
  Face* const* faces() const { return reinterpret_cast<Face* const*>(link & ~uintptr_t(3)); }

  void makeInner(int splitAxis, float position, SDNode* firstChild) {
    split = position;
    link = reinterpret_cast<uintptr_t>(firstChild) | uintptr_t(splitAxis);
  }
  void makeLeaf(int faceCount, Face** list, uint32_t firstGroup) {
    count = faceCount;
    groups = firstGroup;
    link = reinterpret_cast<uintptr_t>(list) | kLeafTag;
  }
};

// A face during the build, with the box of the part of it that belongs to the node being built.
template <class Face>
struct SDFaceRecord {
  Face* face;
  SDBox box;
};

template <class Face>
struct SDHit {
  double t;         // the caller presets the maximum distance
  Face* face = nullptr;
  float weights[3]; // of p0, of e1 and of e2
};

// A query. The caller fills every field; the query narrows the interval and fills the hit record.
template <class Face>
struct SDRay {
  double origin[3];
  float direction[3];
  double invDirection[3];  // 1 / direction, each clamped to +-1e18
  int sign[3];             // 1 where the direction is negative
  double tmin, tmax;
  uint64_t skipKey;        // a face whose key equals it is ignored
  double minDistance;      // lower bound inside leaves
  double maxDistance;      // the caller's own; not read
  SDHit<Face>* hit;
  int faceTest;            // 0 both sides, 1 front faces only, other values back faces only
  uint64_t ownerId;        // mixed into each face's key
};

static_assert(sizeof(TexFace) == 72, "a face takes 72 bytes");
static_assert(sizeof(SDNode<TexFace>) == 16, "a node takes 16 bytes");
static_assert(sizeof(SDFaceRecord<TexFace>) == 32, "a build record takes 32 bytes");

}  // namespace KUtils
