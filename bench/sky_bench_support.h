// What the sky's benchmarks share: the sky they evaluate and the directions they ask for.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "sky/sun_sky.h"

namespace skyBench {

using namespace KUtils;

inline SunParams sunParams(int skyModel) {
  SunParams p;
  p.sunDirection = normalize(Vector(-0.4f, -0.6f, 0.7f));
  p.skyModel = skyModel;
  p.photometricScale = 3.14159265f / 1500.0f;
  return p;
}

// Directions over the upper hemisphere, as environment rays would ask.
inline std::vector<Vector> skyDirections() {
  std::mt19937 rng(7);
  std::normal_distribution<float> n;
  std::vector<Vector> result(4096);
  for (Vector& d : result) {
    d = Vector(n(rng), n(rng), std::fabs(n(rng)) + 1e-3f);
    d = normalize(d);
  }
  return result;
}
inline const std::vector<Vector> kDirections = skyDirections();

inline const SunSkyData& skyModel() {
  static const SunSkyData data = [] {
    SunSkyData d;
    setupSunSky(d, sunParams(0));
    return d;
  }();
  return data;
}

}  // namespace skyBench
