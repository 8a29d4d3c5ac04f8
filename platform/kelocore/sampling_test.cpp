/*
 * Tests the sample hashing: getDMCParam repeats for one seed and dimension and stays in [0, 1),
 * pixels, samples and child rays get distinct seeds, values average to a half, and reflected
 * derivatives mirror about the normal.
 */
#include <kelocore.h>

#include <gtest/gtest.h>

#include <set>

namespace KUtils {
namespace {

TEST(DMCParam, SameRaySameDimensionSameValueInUnitInterval) {
  KeloContext a, b;
  a.sampleSeed = b.sampleSeed = pixelSampleSeed(3, 4, 5);
  std::set<float> values;
  for (int d = 0; d < 64; ++d) {
    const float v = getDMCParam(a, d);
    EXPECT_EQ(v, getDMCParam(b, d));
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    values.insert(v);
  }
  // More than 60 distinct values from 64 dimensions shows that the dimension changes the value,
  // with a few collisions allowed.
  EXPECT_GT(values.size(), 60u);
}

TEST(DMCParam, PixelsSamplesAndChildrenGetTheirOwnSequences) {
  const uint32_t seeds[] = {pixelSampleSeed(0, 0, 0), pixelSampleSeed(1, 0, 0), pixelSampleSeed(0, 1, 0),
                            pixelSampleSeed(0, 0, 1), childSampleSeed(pixelSampleSeed(0, 0, 0), 0, 1),
                            childSampleSeed(pixelSampleSeed(0, 0, 0), 1, 1)};
  std::set<uint32_t> distinct(std::begin(seeds), std::end(seeds));
  EXPECT_EQ(distinct.size(), 6u);
}

TEST(DMCParam, MeanOfManySamplesIsAHalf) {
  KeloContext rc;
  double sum = 0.0;
  constexpr int n = 100000;
  for (int i = 0; i < n; ++i) {
    rc.sampleSeed = pixelSampleSeed(i % 317, i / 317, 0);
    sum += getDMCParam(rc, 1);
  }
  // Uniform values in [0, 1) average 0.5; with 100000 of them the standard error is about 0.289 /
  // 316 ≈ 0.0009, so 0.005 is over five of them.
  EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST(ReflectDerivs, MirrorTheDirectionDerivativesForReflections) {
  KeloContext parent, child;
  parent.hasRayDerivs = 1;
  parent.normal = Vector(0.0f, 0.0f, 1.0f);
  parent.dPdx = Vector(0.1f, 0.0f, 0.0f);
  parent.dDdx = Vector(0.0f, 0.2f, 0.3f);
  setReflectDerivs(parent, child, Vector(0, 0, 1), 0, 50.0);
  EXPECT_EQ(child.dOdx, parent.dPdx);
  // With the normal along +z only the z component flips: (0, 0.2, 0.3) becomes (0, 0.2, -0.3).
  EXPECT_EQ(child.dDdx, Vector(0.0f, 0.2f, -0.3f));
  EXPECT_EQ(child.rayMax, 50.0);
  setReflectDerivs(parent, child, Vector(0, 0, 1), 1, 1e18);
  EXPECT_EQ(child.dDdx, Vector());
}

}  // namespace
}  // namespace KUtils
