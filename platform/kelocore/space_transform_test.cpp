/*
 * Tests SpaceTransform with values that must come back within float tolerances: the inverse of a
 * skewed, scaled and shifted frame undoes its mapping of points and vectors, and composition with
 * * applies its left operand first.
 */
#include "kelocore/space_transform.h"

#include <gtest/gtest.h>

namespace KUtils {
namespace {

// Compares each coordinate within the tolerance; a tolerance of 0 demands exact equality.
void expectNear(const TracePoint& a, const TracePoint& b, double tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A skewed, scaled frame away from the origin: the inverse maps its points and vectors back.
TEST(SpaceTransform, TheInverseMapsPointsAndVectorsBack) {
  const SpaceTransform tm(Vector(2.0f, 0.5f, 0.0f), Vector(0.0f, 1.5f, -0.25f), Vector(0.1f, 0.0f, 3.0f),
                          TracePoint(100.25, -200.0, 5.0));
  const TracePoint p(3.0, -4.0, 0.5);
  const TracePoint world = tm.pointTransform(p);
  expectNear(tm.inverse().pointTransform(world), p, 1e-4);
  const SpaceTransform identity = tm * tm.inverse();
  // The composed transform carries float rows against an offset in the hundreds, so 1e-3 is
  // allowed here against 1e-4 above.
  expectNear(identity.pointTransform(TracePoint(7.0, 8.0, 9.0)), TracePoint(7.0, 8.0, 9.0), 1e-3);
  const Vector v = tm.inverse().vectorTransform(tm.vectorTransform(Vector(1.0f, 2.0f, 3.0f)));
  EXPECT_NEAR(v.x, 1.0f, 1e-5f);
  EXPECT_NEAR(v.y, 2.0f, 1e-5f);
  EXPECT_NEAR(v.z, 3.0f, 1e-5f);
}

// Composition is row-vector order: a then b.
TEST(SpaceTransform, CompositionAppliesTheLeftOneFirst) {
  const SpaceTransform shift(Vector(1.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f),
                             TracePoint(1.0, 0.0, 0.0));
  const SpaceTransform turn(Vector(0.0f, 1.0f, 0.0f), Vector(-1.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f),
                            TracePoint());
  // Shifting the origin to (1, 0, 0) and then turning x into y gives (0, 1, 0); turning first
  // leaves the origin in place and the shift then gives (1, 0, 0).
  expectNear((shift * turn).pointTransform(TracePoint()), TracePoint(0.0, 1.0, 0.0), 0.0);
  expectNear((turn * shift).pointTransform(TracePoint()), TracePoint(1.0, 0.0, 0.0), 0.0);
}

}  // namespace
}  // namespace KUtils
