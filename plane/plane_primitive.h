// The analytic plane the ray server traces: a point and a normal in world space, hit from both sides.
#pragma once

#include <kelocore.h>

namespace KUtils {

class PlanePrimitive : public InfinitePrimitive {
 public:
  // Hits beyond this distance are no hits: the plane ends there for the renderer.
  static constexpr double farthestHit = 1e8;

  // Records the crossing of the ray's segment with the plane when it is nearer than the ray's best hit; a segment
  // that only touches the plane, or runs along it, does not cross it. No allocation, no square root.
  int intersect(RayRecord& ray) const override;

  Vector point;
  Vector normal;  // not normalised: its length is the node's scale along its Z axis
};

}  // namespace KUtils
