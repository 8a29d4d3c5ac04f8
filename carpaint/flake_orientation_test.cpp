/*
 * Checks that the orientation table holds the 6 x 6 grid centres in row order, and that known
 * points map to hand-worked directions. Checks over all 36 entries that each direction has unit
 * length, points above the plane and mirrors its partner entry, and checks points on the axes
 * through the centre, where a sector divides by a zero coordinate unless it chooses the other one.
 */
#include "carpaint/flake_orientation.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using KUtils::FlakeOrientation;
using KUtils::Vector;

TEST(FlakeOrientation, TableHoldsTheGridCentresRowByRow) {
  const KUtils::FlakeOrientationTable table = KUtils::makeFlakeOrientationTable();
  EXPECT_FLOAT_EQ(table[0].a, 0.5f / 6.0f);
  EXPECT_FLOAT_EQ(table[0].b, 0.5f / 6.0f);
  // Entry 1 steps b only and entry 6 steps a only, which shows that j is the inner index.
  EXPECT_FLOAT_EQ(table[1].a, 0.5f / 6.0f);
  EXPECT_FLOAT_EQ(table[1].b, 1.5f / 6.0f);
  EXPECT_FLOAT_EQ(table[6].a, 1.5f / 6.0f);
  EXPECT_FLOAT_EQ(table[35].a, 5.5f / 6.0f);
  EXPECT_FLOAT_EQ(table[35].b, 5.5f / 6.0f);
}

TEST(FlakeOrientation, DirectionsOfKnownPoints) {
  struct Case {
    FlakeOrientation point;
    Vector direction;
  };
  // (x, y) = (0.5, 0.25) lies in the first sector: r 0.5, angle pi/8; the others are its mirror images.
  const Case cases[] = {
      {{0.5f, 0.5f}, Vector(0.0f, 0.0f, 1.0f)},
      {{0.75f, 0.625f}, Vector(0.611089f, 0.253121f, 0.75f)},
      {{0.25f, 0.625f}, Vector(-0.611089f, 0.253121f, 0.75f)},
      {{0.25f, 0.375f}, Vector(-0.611089f, -0.253121f, 0.75f)},
      {{0.75f, 0.375f}, Vector(0.611089f, -0.253121f, 0.75f)},
      {{1.0f, 0.5f}, Vector(1.0f, 0.0f, 0.0f)},
      {{0.5f, 0.0f}, Vector(0.0f, -1.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    const Vector d = KUtils::flakeOrientationDirection(c.point);
    EXPECT_NEAR(d.x, c.direction.x, 1e-5f) << c.point.a << ", " << c.point.b;
    EXPECT_NEAR(d.y, c.direction.y, 1e-5f) << c.point.a << ", " << c.point.b;
    EXPECT_NEAR(d.z, c.direction.z, 1e-5f) << c.point.a << ", " << c.point.b;
  }
}

// The table is symmetric about both axes, so its directions must be too: unit length, mirror images in x and in y,
// and a mean that leans to no side.
TEST(FlakeOrientation, TableDirectionsAreUnitAndMirrorSymmetric) {
  const KUtils::FlakeOrientationTable table = KUtils::makeFlakeOrientationTable();
  Vector sum(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      // Entry j + 6 (5 - i) mirrors a about 0.5, which flips x, and entry (5 - j) + 6 i mirrors b,
      // which flips y.
      const Vector d = KUtils::flakeOrientationDirection(table[j + 6 * i]);
      const Vector mirrorX = KUtils::flakeOrientationDirection(table[j + 6 * (5 - i)]);
      const Vector mirrorY = KUtils::flakeOrientationDirection(table[(5 - j) + 6 * i]);
      EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
      EXPECT_GT(d.z, 0.0f);
      EXPECT_NEAR(mirrorX.x, -d.x, 1e-5f);
      EXPECT_NEAR(mirrorX.y, d.y, 1e-5f);
      EXPECT_NEAR(mirrorY.x, d.x, 1e-5f);
      EXPECT_NEAR(mirrorY.y, -d.y, 1e-5f);
      sum = Vector(sum.x + d.x, sum.y + d.y, sum.z + d.z);
    }
  // Mirror pairs cancel, so the x and y sums are near zero. z is not summed because every z is
  // positive.
  EXPECT_NEAR(sum.x, 0.0f, 1e-4f);
  EXPECT_NEAR(sum.y, 0.0f, 1e-4f);
}

TEST(FlakeOrientation, AxesThroughTheCentreDivideByNothing) {
  // Each point has x or y equal to zero. For (0.5, 0.9), x is 0 and y is 0.8, so the second sector
  // divides by y, giving phi = pi/2 and a finite direction.
  for (const FlakeOrientation p : {FlakeOrientation{0.5f, 0.9f}, FlakeOrientation{0.5f, 0.1f},
                                   FlakeOrientation{0.9f, 0.5f}, FlakeOrientation{0.1f, 0.5f}}) {
    const Vector d = KUtils::flakeOrientationDirection(p);
    EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
  }
}

}  // namespace
