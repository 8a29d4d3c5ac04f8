// A shading point for the lobe tests: a renderer with default settings and a context on the plane z = 0.
#pragma once

#include <kelocore.h>

#include <cmath>
#include <cstdint>

namespace KUtils {

struct ShadingPoint {
  KeloCore core;
  KeloRenderer renderer{core, 1};
  KeloContext rc;

  // A ray arriving at the origin at the angle theta from the normal (0, 0, 1).
  explicit ShadingPoint(float theta = 0.5f) {
    rc.renderer = &renderer;
    rc.normal = rc.geomNormal = rc.diffuseNormal = Vector(0.0f, 0.0f, 1.0f);
    rc.rayDir = Vector(std::sin(theta), 0.0f, -std::cos(theta));
    rc.hit = 1;
  }
};

// A small deterministic generator of uniform values in [0, 1) for the statistical tests.
class TestRandom {
 public:
  explicit TestRandom(uint64_t seed) : state_(seed) {}
  float next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return float(state_ >> 40) * (1.0f / 16777216.0f);
  }

 private:
  uint64_t state_;
};

// The direction at (cos theta, phi) around the z axis.
inline Vector sphereDirection(float cosTheta, float phi) {
  const float s = std::sqrt(std::fmax(0.0f, 1.0f - cosTheta * cosTheta));
  return Vector(s * std::cos(phi), s * std::sin(phi), cosTheta);
}

}  // namespace KUtils
