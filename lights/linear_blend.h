// The straight blend of a table entry towards its neighbour along one axis of an angle table: what a lookup
// reads once it has found the entry, worked out when the profile is read.
#pragma once

#include <cstdint>

struct LinearBlend {
  float start = 0.0f;  // the entry's angle
  // To the neighbour's position; infinite where the blend stays on the entry (no neighbour, or one nearer than
  // 1e-6 degrees), which makes every fraction 0.
  float width = 0.0f;
  // Candela offsets of the entry and its neighbour (rows on the horizontal axis, columns on the vertical one).
  std::int32_t entry = 0, neighbour = 0;
};

// The fraction of the way from the entry to its neighbour, held in [0, 1] (NaN gives 0): beyond the table the
// edge value holds instead of growing without bound.
inline float blendFraction(const LinearBlend& blend, float a) {
  const float f = (a - blend.start) / blend.width;
  return !(f > 0.0f) ? 0.0f : (f > 1.0f ? 1.0f : f);
}
