// The three reconstruction filters of the lookups, on a fetch(i, j) -> AColor that already wraps or
// limits its indices. (ix, iy) is the texel at or left/above the position, (fx, fy) the fractions.
#pragma once

#include <cmath>

#include <kelocore.h>

namespace KUtils {

enum TextureFilter : int { FILTER_BILINEAR = 0, FILTER_BICUBIC = 1, FILTER_QUADRATIC = 2 };

template <class Fetch>
AColor filterBilinear(Fetch fetch, int ix, int iy, float fx, float fy) {
  return fetch(ix, iy) * ((1.0f - fx) * (1.0f - fy)) + fetch(ix + 1, iy) * (fx * (1.0f - fy)) +
         fetch(ix, iy + 1) * ((1.0f - fx) * fy) + fetch(ix + 1, iy + 1) * (fx * fy);
}

// Cubic convolution kernel with a = -0.5.
inline float cubicKernel(float d) {
  if (d < 1.0f)
    return 1.5f * d * d * d - 2.5f * d * d + 1.0f;
  if (d < 2.0f)
    return -0.5f * d * d * d + 2.5f * d * d - 4.0f * d + 2.0f;
  return 0.0f;
}

// Four colours at offsets -1 .. 2 from the position, weighted and normalised.
inline AColor cubicReduce(const AColor p[4], float f) {
  const float w[4] = {cubicKernel(1.0f + f), cubicKernel(f), cubicKernel(1.0f - f), cubicKernel(2.0f - f)};
  const float sum = w[0] + w[1] + w[2] + w[3];
  return (p[0] * w[0] + p[1] * w[1] + p[2] * w[2] + p[3] * w[3]) * (1.0f / sum);
}

template <class Fetch>
AColor filterBicubic(Fetch fetch, int ix, int iy, float fx, float fy) {
  AColor rows[4];
  for (int j = 0; j < 4; ++j) {
    const AColor row[4] = {fetch(ix - 1, iy - 1 + j), fetch(ix, iy - 1 + j), fetch(ix + 1, iy - 1 + j),
                           fetch(ix + 2, iy - 1 + j)};
    rows[j] = cubicReduce(row, fx);
  }
  return cubicReduce(rows, fy);
}

// Quadratic B-spline through three colours at offsets -1, 0, 1 from the centre, t in [0, 1).
inline AColor quadraticReduce(const AColor& p0, const AColor& p1, const AColor& p2, float t) {
  return (p0 + p1) * 0.5f + (p1 - p0) * t + ((p0 + p2) * 0.5f - p1) * (t * t);
}

template <class Fetch>
AColor filterQuadratic(Fetch fetch, int ix, int iy, float fx, float fy) {
  const float sx = fx + 0.5f, sy = fy + 0.5f;
  const float nx = std::floor(sx), ny = std::floor(sy);
  const float tx = sx - nx, ty = sy - ny;
  const int cx = ix + static_cast<int>(nx), cy = iy + static_cast<int>(ny);
  AColor rows[3];
  for (int j = 0; j < 3; ++j)
    rows[j] = quadraticReduce(fetch(cx - 1, cy - 1 + j), fetch(cx, cy - 1 + j), fetch(cx + 1, cy - 1 + j), tx);
  return quadraticReduce(rows[0], rows[1], rows[2], ty);
}

template <class Fetch>
AColor filterTexels(int filter, Fetch fetch, int ix, int iy, float fx, float fy) {
  switch (filter) {
    case FILTER_BICUBIC:
      return filterBicubic(fetch, ix, iy, fx, fy);
    case FILTER_QUADRATIC:
      return filterQuadratic(fetch, ix, iy, fx, fy);
    default:
      return filterBilinear(fetch, ix, iy, fx, fy);
  }
}

}  // namespace KUtils
