// Ray and plane.
#include "plane/plane_primitive.h"

#include <algorithm>

namespace KUtils {

int PlanePrimitive::intersect(RayRecord& ray) const {
  if (ray.skipId == primitiveId)
    return 0;
  // The segment's ends are placed about the plane's point in double precision: in single precision a far end
  // swamps the origin and the hit distance loses its digits. An end beyond the farthest hit is brought in first, so
  // that an unbounded end does not become infinite (and the dot products NaN).
  const double start = ray.tMin;
  const double end = std::min(ray.tMax, farthestHit);
  if (!(start < end))
    return 0;
  const double o[3] = {ray.origin.x - point.x, ray.origin.y - point.y, ray.origin.z - point.z};
  double d0 = 0.0, d1 = 0.0;
  for (int k = 0; k < 3; ++k) {
    d0 += (o[k] + start * ray.dir[k]) * normal[k];
    d1 += (o[k] + end * ray.dir[k]) * normal[k];
  }
  // The ends must lie strictly on opposite sides; their signs tell it whatever the normal's length.
  if (!((d0 < 0.0 && d1 > 0.0) || (d0 > 0.0 && d1 < 0.0)))
    return 0;
  const double s = d0 / (d0 - d1);
  const double t = start * (1.0 - s) + end * s;
  if (!(t < ray.tHit && t < farthestHit))
    return 0;
  ray.tHit = t;
  ray.hitPrimitive = this;
  ray.hitId = primitiveId;
  return 1;
}

}  // namespace KUtils
