// A leaf's faces four at a time, in float and side by side, so that a ray can rule most of them out together before
// the exact test reads the faces themselves (which lie anywhere in the face pool).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bitmaps/pixels/chunk_memory.h"
#include "runtime/critical_section.h"

namespace KUtils {

// Four faces: corner, edges and normal, one array of four per coordinate, as exact as in the faces themselves, so
// that the exact test needs nothing else of a face. Lanes past a leaf's last face are zero.
struct alignas(64) SDFaceGroup {
  float p0[3][4];
  float e1[3][4];
  float e2[3][4];
  double n[3][4];
};
static_assert(sizeof(SDFaceGroup) == 256, "a group takes four cache lines");

// One face of a group, laid out as the exact test reads a face.
struct SDFaceGeometry {
  float p0[3], e1[3], e2[3];
  double n[3];

  SDFaceGeometry(const SDFaceGroup& g, int lane) {
    for (int a = 0; a < 3; ++a) {
      p0[a] = g.p0[a][lane];
      e1[a] = g.e1[a][lane];
      e2[a] = g.e2[a][lane];
      n[a] = g.n[a][lane];
    }
  }
};

// Copies `count` faces into the groups that hold them, in list order.
template <class Face>
void packFaces(Face* const* faces, int count, SDFaceGroup* groups) {
  for (int i = 0; i < count; ++i) {
    const Face& f = *faces[i];
    SDFaceGroup& g = groups[i / 4];
    const int lane = i % 4;
    for (int a = 0; a < 3; ++a) {
      g.p0[a][lane] = f.p0[a];
      g.e1[a][lane] = f.e1[a];
      g.e2[a][lane] = f.e2[a];
      g.n[a][lane] = f.n[a];
    }
  }
}

// The face groups of every leaf, in chunks on large pages. A leaf's groups are consecutive and found from the index
// of the first; many builders may take groups at once, and queries read them once the build is done.
class SDFaceGroupStore {
 public:
  // Groups per chunk: a chunk fills one large page.
  static constexpr uint32_t kChunkGroups = uint32_t(largePageBytes / sizeof(SDFaceGroup));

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
  long long bytes_ = 0;
};

}  // namespace KUtils
