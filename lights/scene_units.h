// Lengths in metres turned into scene units.
#pragma once

#include <cmath>

// Scene units per metre for the scene's metres per unit. A scale that is not positive (a master scale of 0, say), or
// one so small that its inverse is beyond a float, gives 0: what is sized or lit through it has no size and no
// light, never an infinite one.
inline float sceneUnitsPerMetre(float metresPerUnit) {
  if (!(metresPerUnit > 0.0f))
    return 0.0f;
  const float perMetre = 1.0f / metresPerUnit;
  return std::isfinite(perMetre) ? perMetre : 0.0f;
}
