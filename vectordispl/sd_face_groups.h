// A leaf's faces four at a time, in float and side by side, so that a ray can rule most of them out together, and
// the exact test need not read the faces themselves (which lie anywhere in the face pool).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bitmaps/pixels/chunk_memory.h"
#include "runtime/critical_section.h"

namespace KUtils {

// The normal e1 x e2 in double from a face's float edges, as owners of faces make it (the bake does).
inline void edgeNormal(const float e1[3], const float e2[3], double n[3]) {
  n[0] = double(e1[1]) * e2[2] - double(e1[2]) * e2[1];
  n[1] = double(e1[2]) * e2[0] - double(e1[0]) * e2[2];
  n[2] = double(e1[0]) * e2[1] - double(e1[1]) * e2[0];
}

// Four faces: corner, edges and normal, one array of four per coordinate. The corner and edges are the faces' own;
// the normal is rounded to float, for the float test only. Lanes past a leaf's last face are zero.
struct alignas(64) SDFaceGroup {
  float p0[3][4];
  float e1[3][4];
  float e2[3][4];
  float n[3][4];
};
static_assert(sizeof(SDFaceGroup) == 192, "a group takes three cache lines");

// One face of a group, laid out as the exact test reads a face. Its normal is made again from the edges when `face`
// is null (the face's is exactly edgeNormal(e1, e2)), else read from the face.
struct SDFaceGeometry {
  float p0[3], e1[3], e2[3];
  double n[3];

  template <class Face>
  SDFaceGeometry(const SDFaceGroup& g, int lane, const Face* face) {
    for (int a = 0; a < 3; ++a) {
      p0[a] = g.p0[a][lane];
      e1[a] = g.e1[a][lane];
      e2[a] = g.e2[a][lane];
    }
    if (face) {
      for (int a = 0; a < 3; ++a) n[a] = face->n[a];
    } else {
      edgeNormal(e1, e2, n);
    }
  }
};

// Copies `count` faces into the groups that hold them, in list order. Answers whether every face's normal is exactly
// edgeNormal(e1, e2), so that a query need read nothing of these faces.
template <class Face>
bool packFaces(Face* const* faces, int count, SDFaceGroup* groups) {
  bool edgeNormals = true;
  for (int i = 0; i < count; ++i) {
    const Face& f = *faces[i];
    SDFaceGroup& g = groups[i / 4];
    const int lane = i % 4;
    double made[3];
    edgeNormal(f.e1, f.e2, made);
    edgeNormals = edgeNormals && std::memcmp(made, f.n, sizeof made) == 0;
    for (int a = 0; a < 3; ++a) {
      g.p0[a][lane] = f.p0[a];
      g.e1[a][lane] = f.e1[a];
      g.e2[a][lane] = f.e2[a];
      g.n[a][lane] = float(f.n[a]);
    }
  }
  return edgeNormals;
}

// The face groups of every leaf, in chunks on large pages (the first one smaller). A leaf's groups are consecutive and found from the index
// of the first; many builders may take groups at once, and queries read them once the build is done.
class SDFaceGroupStore {
 public:
  // Groups per chunk: a chunk fills one large page.
  static constexpr uint32_t kChunkGroups = uint32_t(largePageBytes / sizeof(SDFaceGroup));
  // Groups in the first chunk when they fit: 192 KB.
  static constexpr uint32_t kFirstChunkGroups = 1024;
  // Indices stay below it, which leaves a leaf one bit beside its index.
  static constexpr uint32_t kIndexLimit = uint32_t(1) << 31;

  // `count` (at least 1) consecutive zeroed groups and the index of the first. Throws
  // "[_SequenceBlock] Could not allocate memory" when they cannot be had.
  SDFaceGroup* newRunLocked(int count, uint32_t& index);
  // The group at `index` (and those after it in its run).
  const SDFaceGroup* at(uint32_t index) const { return slots_[index / kChunkGroups] + index % kChunkGroups; }
  void freeAllLocked();
  // Bytes of every chunk.
  long long bytesLocked();

 private:
  CriticalSection lock_{CriticalSection::initSpin};
  std::vector<std::unique_ptr<SDFaceGroup[], ZeroedChunkDeleter>> chunks_;
  // The first group of each kChunkGroups indices; a run longer than a chunk takes a chunk as long as several.
  std::vector<SDFaceGroup*> slots_;
  uint32_t used_ = 0;  // groups taken in the last slot
  uint32_t room_ = 0;  // groups the last slot holds
  long long bytes_ = 0;
};

}  // namespace KUtils
