// The steps every filtered lookup shares once it has a position inside the data window: the level
// that a footprint selects, and the filter applied at one level.
#pragma once

#include <algorithm>
#include <cmath>

#include "bitmaps/texture_coords.h"
#include "bitmaps/texture_filters.h"

namespace KUtils {

// The fractional level of a footprint of du x dv texture units on a width x height level 0. Callers
// pass magnitudes, but a negative or NaN footprint must not give a NaN level: the magnitude counts,
// and a level that is not finite is level 0.
inline float footprintLevel(int width, int height, float du, float dv) {
  const double footprint = std::sqrt(std::fabs((double(width) * du) * (double(height) * dv)));
  const float level = footprint <= 1e-12 ? 0.0f : static_cast<float>(std::log(footprint) / std::log(2.0) - 0.5);
  return std::isfinite(level) ? level : 0.0f;
}

// The filtered colour at `position` on a w x h level. fetch(i, j) reads a texel whose indices are
// already inside the level. On a clamped axis the outer texel centres lie on the data window's edges,
// on a repeating axis the centres lie half a texel inside.
template <class Fetch>
AColor filteredAtLevel(const DataPosition& position, const ImgWindow& dataWindow, int w, int h, WrapAxes axes,
                       int filter, Fetch fetch) {
  const double s = position.x / dataWindow.width;
  const double t = position.y / dataWindow.height;
  const double x = axes.repeatU ? s * w - 0.5 : s * (w - 1);
  const double y = axes.repeatV ? t * h - 0.5 : t * (h - 1);
  const double fx = std::floor(x), fy = std::floor(y);
  const auto wrapped = [&](int i, int j) { return fetch(wrapIndex(i, w, axes.repeatU), wrapIndex(j, h, axes.repeatV)); };
  return filterTexels(filter, wrapped, static_cast<int>(fx), static_cast<int>(fy), static_cast<float>(x - fx),
                      static_cast<float>(y - fy));
}

// Blends the lookups of the two levels around a fractional level; lookup(l) answers at level l.
template <class Lookup>
AColor blendLevels(float level, int levelCount, Lookup lookup) {
  if (level <= 0.0f)
    return lookup(0);
  if (level >= static_cast<float>(levelCount))
    return lookup(levelCount - 1);
  const int finer = static_cast<int>(std::floor(level));
  const float blend = level - static_cast<float>(finer);
  const AColor c0 = lookup(finer);
  const AColor c1 = lookup(std::min(finer + 1, levelCount - 1));
  return c0 + (c1 - c0) * blend;
}

}  // namespace KUtils
