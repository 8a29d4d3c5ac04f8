// Photon emission and the emit-and-trace run.
#include "kelocore/photon.h"

#include "kelocore/renderer.h"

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

std::vector<PhotonHit> emitAndTracePhotons(KeloRenderer& renderer, const std::function<void(PhotonContext&)>& emit,
                                           int count, uint32_t seed) {
  std::vector<PhotonHit> hits;
  const RayServer& server = renderer.getCore()->getRayServer();
  for (int i = 0; i < count; ++i) {
    PhotonContext pc(&renderer, (uint64_t(seed) << 32) ^ uint64_t(i) * 0x9e3779b97f4a7c15ull);
    emit(pc);
    if (!pc.started)
      continue;
    RayRecord ray;
    ray.origin = pc.origin;
    ray.dir = pc.dir;
    ray.tMin = 0.0;
    ray.tMax = ray.tHit = pc.maxDist;
    if (server.intersect(ray))
      hits.push_back(PhotonHit{pointAlong(pc.origin, pc.dir, ray.tHit).toVector(), pc.dir, pc.power});
  }
  return hits;
}

}  // namespace KUtils
