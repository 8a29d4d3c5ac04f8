// Tracing a packet of rays: every lane to its nearest hit, then the hit data of the lanes, an analytic primitive's
// lanes written by the primitive in one call.
#include <algorithm>

#include "kelocore/ray_server.h"

namespace KUtils {

int RayServer::intersectPacket(RayPacket& rays, HitPacket& hits) const {
  const int count = std::clamp(rays.count, 0, packetLanes);
  PacketLane hitLanes[packetLanes];
  float hitU[packetLanes], hitV[packetLanes];
  int hitCount = 0;
  for (int lane = 0; lane < count; ++lane) {
    RayRecord ray;
    ray.origin = TracePoint(rays.origin.get(lane));
    ray.dir = rays.dir.get(lane);
    ray.tMin = rays.start[lane];
    ray.tMax = rays.end[lane];
    ray.tHit = rays.tHit[lane];
    ray.skipId = rays.skipId[lane];
    if (!intersect(ray))
      continue;
    rays.tHit[lane] = float(ray.tHit);
    rays.hitPrimitive[lane] = ray.hitPrimitive;
    rays.hitId[lane] = ray.hitId;
    hitU[lane] = ray.u;
    hitV[lane] = ray.v;
    hitLanes[hitCount++] = PacketLane(lane);
  }
  // Lanes of one primitive go to it together, in lane order; triangle lanes are the server's own.
  PacketLane lanes[packetLanes];
  bool done[packetLanes] = {};
  for (int i = 0; i < hitCount; ++i) {
    if (done[i])
      continue;
    const GenericPrimitive* primitive = rays.hitPrimitive[hitLanes[i]];
    int laneCount = 0;
    for (int j = i; j < hitCount; ++j)
      if (!done[j] && rays.hitPrimitive[hitLanes[j]] == primitive) {
        done[j] = true;
        lanes[laneCount++] = hitLanes[j];
      }
    if (primitive) {
      primitive->setIntersectionDataPacket(rays, hits, lanes, laneCount);
      continue;
    }
    for (int k = 0; k < laneCount; ++k) {
      const int lane = lanes[k];
      triangleHitData(rays.hitId[lane], hitU[lane], hitV[lane], hits, lane);
      hits.point.set(lane, rays.origin.get(lane) + rays.dir.get(lane) * rays.tHit[lane]);
    }
  }
  return hitCount;
}

}  // namespace KUtils
