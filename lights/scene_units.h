// Lengths in metres turned into scene units.
#pragma once

#include <cfloat>
#include <cmath>

// The smallest metres per unit whose inverse, a metre in scene units, a float holds: 1 / FLT_MAX rounded up. Below
// it the inverse is infinite.
constexpr float kSmallestMetresPerUnit = 0x1.000008p-128f;
static_assert(1.0f / kSmallestMetresPerUnit <= FLT_MAX);

// Whether the scene's metres per unit turn metres into scene units. A scale that is not positive (a master scale
// of 0, say), or one so small that a metre is more scene units than a float holds, has none: what is sized or lit
// through it has no size and no light, never an infinite one. A comparison, not a division: lengths are turned one
// coordinate at a time, on the light's sampling path.
inline bool hasSceneUnits(float metresPerUnit) { return metresPerUnit >= kSmallestMetresPerUnit; }

// A length in metres divided by the metres per unit; 0 for a scale without scene units, or for a length too long
// for a float in them.
inline float metresInSceneUnits(float metres, float metresPerUnit) {
  const float units = hasSceneUnits(metresPerUnit) ? metres / metresPerUnit : 0.0f;
  return std::isfinite(units) ? units : 0.0f;
}
