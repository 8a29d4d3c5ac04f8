// Photon emission.
#include "kelocore/photon.h"

namespace KUtils {

float PhotonContext::getRandom() {
  // SplitMix64: a fresh, well-mixed value per call.
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return float(z >> 40) * (1.0f / 16777216.0f);
}

void PhotonContext::startPhoton(const TracePoint& o, const Vector& d, float t, double maxDistance, const Color& c) {
  started = 1;
  origin = o;
  dir = d;
  time = t;
  maxDist = maxDistance;
  color = c;
}

}  // namespace KUtils
