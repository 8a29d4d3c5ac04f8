// The face tree's nearest-hit query (included by sd_tree.h).
#pragma once

#include "vectordispl/sd_group_filter.h"

namespace KUtils {

namespace sdtree {

// Tests one face against the ray within (tmin, tmax), from its corner, edges and normal as `geometry` holds them (the
// face's own or a copy); on a hit it records the face and narrows tmax to it.
template <class Face, class Geometry>
inline void testFace(const SDRay<Face>& ray, Face* face, const Geometry& geometry, double tmin, double& tmax) {
  if (((ray.ownerId << 16) ^ uint64_t(reinterpret_cast<uintptr_t>(face))) == ray.skipKey) return;
  const double D[3] = {geometry.p0[0] - ray.origin[0], geometry.p0[1] - ray.origin[1], geometry.p0[2] - ray.origin[2]};
  const double dir[3] = {ray.direction[0], ray.direction[1], ray.direction[2]};
  const double K = dir[0] * geometry.n[0] + dir[1] * geometry.n[1] + dir[2] * geometry.n[2];
  const double M = D[0] * geometry.n[0] + D[1] * geometry.n[1] + D[2] * geometry.n[2];
  if (ray.faceTest == 1 ? !(K < 0.0) : ray.faceTest != 0 && !(K > 0.0)) return;
  // t = M / K must lie strictly inside the interval; a face parallel to the ray (K = 0) never does.
  if ((M - tmin * K) * (M - tmax * K) >= 0.0) return;
  const double C[3] = {D[1] * dir[2] - D[2] * dir[1], D[2] * dir[0] - D[0] * dir[2], D[0] * dir[1] - D[1] * dir[0]};
  const float beta = float((geometry.e2[0] * C[0] + geometry.e2[1] * C[1] + geometry.e2[2] * C[2]) / K);
  if (!(beta * beta <= beta)) return;
  const float gamma = float(-(geometry.e1[0] * C[0] + geometry.e1[1] * C[1] + geometry.e1[2] * C[2]) / K);
  if (!((gamma - 1.0f + beta) * gamma <= 0.0f)) return;
  const double t = M / K;
  SDHit<Face>& hit = *ray.hit;
  hit.t = t;
  hit.face = face;
  hit.weights[0] = 1.0f - beta - gamma;
  hit.weights[1] = beta;
  hit.weights[2] = gamma;
  tmax = t;
}

}  // namespace sdtree

template <class F, int FB, int NB>
int SDTree<F, FB, NB>::intersectRay(Ray& ray) const {
  if (!root_) return 0;
  for (int a = 0; a < 3; ++a) {
    const int s = ray.sign[a];
    const float nearBound = s ? sceneBox_.max[a] : sceneBox_.min[a];
    const float farBound = s ? sceneBox_.min[a] : sceneBox_.max[a];
    ray.tmin = std::max(ray.tmin, (nearBound - ray.origin[a]) * ray.invDirection[a]);
    ray.tmax = std::min(ray.tmax, (farBound - ray.origin[a]) * ray.invDirection[a]);
  }
  if (!(ray.tmin <= (1.0 + 1.0 / 1048576.0) * ray.tmax)) return 0;

  struct Entry {
    const Node* node;
    double t0, t1;
  };
  // Each inner node on the way down pushes at most one entry, and inner nodes lie at levels 1 to kMaxLevel.
  Entry stack[kMaxLevel + 1];
  const SDGroupFilter filter(ray.origin, ray.direction, ray.faceTest);
  int top = 0;
  bool found = false;
  const Node* node = root_;
  double t = ray.tmin, u = ray.tmax;
  // The ray by axis; index 3, a leaf's tag, makes a step that is never plain.
  const double origin4[4] = {ray.origin[0], ray.origin[1], ray.origin[2], 0.0};
  const double inverse4[4] = {ray.invDirection[0], ray.invDirection[1], ray.invDirection[2], 0.0};
  const int sign4[4] = {ray.sign[0], ray.sign[1], ray.sign[2], 0};
  const bool flat4[4] = {ray.direction[0] == 0.0f, ray.direction[1] == 0.0f, ray.direction[2] == 0.0f, true};
  // Sets `next` to the child a plain step from `n` leads to, and answers whether the step is plain: the ray does not
  // cross the split within (t, u) and does not run in its plane. The same sums as the step itself below.
  auto plainStep = [&](const Node& n, const Node*& next) {
    const int a = n.axis();
    const double position = n.isLeaf() ? 0.0 : double(n.split);
    const double A = (position - origin4[a]) * inverse4[a];
    // In integers: a leaf's link is no node, and may be null.
    const uintptr_t side = uintptr_t(A < t ? 1 - sign4[a] : sign4[a]);
    next = reinterpret_cast<const Node*>((n.link & ~uintptr_t(3)) + sizeof(Node) * side);
    return !((A - t) * (A - u) <= 0.0) && !(flat4[a] && origin4[a] == position);
  };
  // The nodes below the last small subtree asked for.
  const Node* askedFrom = nullptr;
  const Node* askedTo = nullptr;
  for (;;) {
    while (!node->isLeaf()) {
      const int a = node->axis();
      const Node* children = node->children();
      // Both grandchildren pairs, so that the next level down finds its children on the way.
      __builtin_prefetch(reinterpret_cast<const void*>(children[0].link & ~uintptr_t(3)));
      __builtin_prefetch(reinterpret_cast<const void*>(children[1].link & ~uintptr_t(3)));
      if (node->below <= kSubtreeAskedWhole && !(children >= askedFrom && children < askedTo)) {
        // A small subtree lies in a few cache lines: ask for all of them at once instead of one level at a time.
        askedFrom = children;
        askedTo = children + node->below;
        for (const char* line = reinterpret_cast<const char*>(askedFrom); line < reinterpret_cast<const char*>(askedTo);
             line += 64)
          __builtin_prefetch(line);
      }
      const Node* next;
      if (plainStep(*node, next)) {
        // Both children's steps are worked out while this one is: the way down waits once for two levels.
        const Node* afterLower;
        const Node* afterUpper;
        const bool lowerPlain = plainStep(children[0], afterLower);
        const bool upperPlain = plainStep(children[1], afterUpper);
        const bool upper = next != children;
        node = (upper ? upperPlain : lowerPlain) ? (upper ? afterUpper : afterLower) : next;
        continue;
      }
      const Node* nearChild = children + ray.sign[a];
      const Node* farChild = children + (1 - ray.sign[a]);
      const double position = node->split;
      if (ray.direction[a] == 0.0f && ray.origin[a] == position) {
        // Running in the plane: faces on either side may touch it.
        stack[top++] = {farChild, t, u};
        node = nearChild;
        continue;
      }
      const double A = (position - ray.origin[a]) * ray.invDirection[a];
      if ((A - t) * (A - u) <= 0.0) {
        stack[top++] = {farChild, A, u};
        u = A;
        node = nearChild;
      } else {
        node = A < t ? farChild : nearChild;
      }
    }
    const double testMin = std::max(ray.minDistance, 0.99999 * t - 1e-5);
    double testMax = std::min(ray.hit->t, 1.00001 * u + 1e-5);
    const double before = testMax;
    F* const* faces = node->faces();
    const int count = node->count;
    if (count > 0) {
      // The groups lie together, the face pointers too: ask for all of them before the first is needed.
      const SDFaceGroup* groups = faceGroups_.at(node->groups & ~Node::kEdgeNormals);
      const bool edgeNormals = (node->groups & Node::kEdgeNormals) != 0;
      const int groupCount = (count + 3) / 4;
      for (int g = groupCount - 1; g >= 0; --g) {  // in the order they are tested
        const char* bytes = reinterpret_cast<const char*>(groups + g);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
        __builtin_prefetch(bytes + 128);
      }
      for (int i = 0; i < count; i += 8) __builtin_prefetch(faces + i);
      __builtin_prefetch(faces + count - 1);
      // Last face first, as the exact test takes them.
      for (int g = groupCount - 1; g >= 0; --g) {
        int candidates = filter.mayHit(groups[g]) & (g == groupCount - 1 ? (1 << (count - 4 * g)) - 1 : 15);
        while (candidates) {
          const int lane = 31 - __builtin_clz(unsigned(candidates));
          candidates &= ~(1 << lane);
          F* const face = faces[4 * g + lane];
          sdtree::testFace(ray, face, SDFaceGeometry(groups[g], lane, edgeNormals ? nullptr : face), testMin, testMax);
        }
      }
    }
    if (testMax < before) found = true, ray.tmax = testMax;
    if (top == 0) return found ? 1 : 0;
    const Entry& entry = stack[--top];
    if (ray.hit->t < entry.t0) return found ? 1 : 0;
    node = entry.node;
    t = entry.t0;
    u = entry.t1;
  }
}

}  // namespace KUtils
