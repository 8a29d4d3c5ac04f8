// Photons: the context a light emits a photon into.
#pragma once

#include <cstdint>

#include "color.h"
#include "trace_point.h"
#include "vector.h"

namespace KUtils {

class KeloRenderer;

enum PhotonFlags {
  PHOTON_WANTS_DENSITIES = 0x4000000,  // the light writes its emission densities and clears the normal
};

class PhotonContext {
 public:
  PhotonContext(KeloRenderer* renderer, uint64_t seed) : renderer(renderer), state_(seed) {}

  KeloRenderer* renderer;
  int flags = 0;
  float densities[2] = {0.0f, 0.0f};
  Vector normal;
  Color power;  // the photon's power, set by the light after starting it

  // The photon's next random number in [0, 1).
  float getRandom();
  // Starts the photon's ray.
  void startPhoton(const TracePoint& origin, const Vector& dir, float time, double maxDist, const Color& color);

  // The ray the light started; started stays 0 when it started none.
  int started = 0;
  TracePoint origin;
  Vector dir;
  float time = 0.0f;
  double maxDist = 0.0;
  Color color;

 private:
  uint64_t state_;
};

}  // namespace KUtils
