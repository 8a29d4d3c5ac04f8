/*
 * Tests PlanePrimitive::intersect in three ways: against a double-precision formula on random
 * planes and rays, against a table of edge cases on the ground plane, and on a plane whose normal
 * is very short. The rays are built by rayFrom. The table also checks that a skipped primitive or
 * a closer earlier hit leaves the ray alone.
 */
#include "plane/plane_primitive.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace KUtils {
namespace {

// tHit starts at the segment's end, so a hit is only kept when it is nearer than the end. The
// default end of 1e18 lies beyond farthestHit and is clamped by intersect.
RayRecord rayFrom(const TracePoint& origin, const Vector& dir, double start = 0.0, double end = 1e18) {
  RayRecord ray;
  ray.origin = origin;
  ray.dir = dir;
  ray.tMin = start;
  ray.tMax = ray.tHit = end;
  return ray;
}

TEST(PlanePrimitive, HitsWhereTheRayCrossesThePlane) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f), unit(-1.0f, 1.0f);
  int hits = 0;
  for (int i = 0; i < 10000; ++i) {
    PlanePrimitive plane;
    plane.primitiveId = 5;
    plane.point = Vector(coordinate(random), coordinate(random), coordinate(random));
    // The normal is not normalised, with a length up to about 5, since intersect must not depend
    // on that length.
    plane.normal = Vector(unit(random), unit(random), unit(random)) * 3.0f;
    const Vector o(coordinate(random), coordinate(random), coordinate(random));
    const Vector d(unit(random), unit(random), unit(random));
    RayRecord ray = rayFrom(TracePoint(o), d);
    // t = n.(p0 - o) / (n.d), in double.
    const double nd = double(plane.normal.x) * d.x + double(plane.normal.y) * d.y + double(plane.normal.z) * d.z;
    const double np = double(plane.normal.x) * (double(plane.point.x) - o.x) +
                      double(plane.normal.y) * (double(plane.point.y) - o.y) +
                      double(plane.normal.z) * (double(plane.point.z) - o.z);
    // expected is the distance along d to the plane; a value of 0 or less means the plane is
    // behind the origin.
    const double expected = np / nd;
    // Rays nearly along the plane are left out: their answer rests on the last bits of the dot products.
    if (std::fabs(nd) < 1e-3 * plane.normal.length() * d.length())
      continue;
    const int hit = plane.intersect(ray);
    // The segment starts at t = 0, so a plane behind the origin is never crossed.
    if (expected <= 0.0) {
      EXPECT_EQ(hit, 0) << i;
      continue;
    }
    ASSERT_EQ(hit, 1) << i;
    ++hits;
    EXPECT_NEAR(ray.tHit, expected, 1e-5 * expected + 1e-6) << i;
    EXPECT_EQ(ray.hitPrimitive, &plane);
    EXPECT_EQ(ray.hitId, 5);
  }
  // Only a floor is checked, since the count depends on the random draws.
  EXPECT_GT(hits, 4000);
}

TEST(PlanePrimitive, CaseTable) {
  PlanePrimitive plane;  // the ground: z = 0, normal up
  plane.primitiveId = 3;
  plane.point = Vector(0, 0, 0);
  plane.normal = Vector(0, 0, 1);
  const Vector down(0, 0, -1);
  // Reading the cases: ending on the plane gives d1 = 0, which is not strictly opposite d0, so it
  // is no hit. Starting past the plane leaves both ends below it. For the farthest-hit pair the
  // end is clamped to 1e8, so a crossing just beyond 1e8 leaves both ends above the plane. An end
  // of DBL_MAX is clamped the same way and still gives t = 7.
  const struct Case {
    const char* what;
    RayRecord ray;
    int hit;
    double t;
  } cases[] = {
      {"straight down", rayFrom(TracePoint(1, 2, 5), down), 1, 5.0},
      {"from below", rayFrom(TracePoint(1, 2, -5), Vector(0, 0, 1)), 1, 5.0},
      {"parallel above", rayFrom(TracePoint(0, 0, 1), Vector(1, 0, 0)), 0, 0.0},
      {"parallel in the plane", rayFrom(TracePoint(0, 0, 0), Vector(1, 0, 0)), 0, 0.0},
      {"starting on the plane", rayFrom(TracePoint(0, 0, 0), down), 0, 0.0},
      {"ending on the plane", rayFrom(TracePoint(0, 0, 4), down, 0.0, 4.0), 0, 0.0},
      {"ending short of it", rayFrom(TracePoint(0, 0, 4), down, 0.0, 3.0), 0, 0.0},
      {"starting past it", rayFrom(TracePoint(0, 0, 4), down, 5.0, 10.0), 0, 0.0},
      {"just inside the farthest hit", rayFrom(TracePoint(0, 0, 1e8 * (1.0 - 1e-5)), down), 1, 1e8 * (1.0 - 1e-5)},
      {"just beyond the farthest hit", rayFrom(TracePoint(0, 0, 1e8 * (1.0 + 1e-5)), down), 0, 0.0},
      {"an end of DBL_MAX", rayFrom(TracePoint(0, 0, 7), down, 0.0, DBL_MAX), 1, 7.0},
      {"tiny plane scale", rayFrom(TracePoint(0, 0, 1e-3), down), 1, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayRecord ray = c.ray;
    ASSERT_EQ(plane.intersect(ray), c.hit);
    if (c.hit)
      EXPECT_NEAR(ray.tHit, c.t, c.t * 1e-6);
    else
      EXPECT_EQ(ray.hitId, -1);
  }

  RayRecord skipping = rayFrom(TracePoint(0, 0, 5), down);
  skipping.skipId = 3;
  // skipId matches primitiveId 3, so intersect returns before any arithmetic.
  EXPECT_EQ(plane.intersect(skipping), 0) << "the surface a ray starts from";

  RayRecord closer = rayFrom(TracePoint(0, 0, 5), down);
  closer.tHit = 4.0;
  closer.hitId = 9;
  // The crossing at t = 5 is not nearer than the recorded 4, so the ray keeps hitId 9.
  EXPECT_EQ(plane.intersect(closer), 0) << "a closer hit already found";
  EXPECT_EQ(closer.hitId, 9);
}

// A plane scaled small along its normal (a short normal) still hits rays that cross it close to their ends.
TEST(PlanePrimitive, ShortNormalsStillSeeNearCrossings) {
  PlanePrimitive plane;
  plane.primitiveId = 1;
  plane.point = Vector(0, 0, 0);
  plane.normal = Vector(0, 0, 1e-4f);
  RayRecord ray = rayFrom(TracePoint(0, 0, 1e-3), Vector(0, 0, -1), 0.0, 2e-3);
  ASSERT_EQ(plane.intersect(ray), 1);
  // Traced: d0 = 1e-3 × 1e-4 = 1e-7 and d1 = (1e-3 - 2e-3) × 1e-4 = -1e-7, so the signs differ, s
  // = 0.5 and t = 1e-3.
  EXPECT_NEAR(ray.tHit, 1e-3, 1e-9);
}

}  // namespace
}  // namespace KUtils
