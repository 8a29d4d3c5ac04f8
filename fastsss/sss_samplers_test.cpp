#include "fastsss/sss_samplers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fastsss/sample_packing.h"
#include "fastsss/test_scene.h"

namespace {

using fastsss_test::SlabScene;
using KUtils::Color;
using KUtils::Vector;

void expectColor(const Color& actual, const Color& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// A slab lit from below: light coming through it weakens linearly with the thickness, to nothing at the depth.
TEST(BackTransmission, WeakensWithTheThicknessToTheDepth) {
  const Color back(1.0f, 0.5f, 0.25f);
  const struct { float thickness, depth, roughness, fraction; } cases[] = {
      {1.0f, 2.0f, 0.0f, 0.5f},                 // half
      {1.0f, 4.0f, 0.5f, 0.75f * 0.75f},        // lit head-on: (2 - r) / 2 = 0.75
      {1.0f, 1.0f, 0.0f, 0.0f},                 // as thick as the depth
      {3.0f, 2.0f, 0.0f, 0.0f},                 // thicker than the depth
      {1.0f, 0.0f, 0.0f, 0.0f},                 // the default depth
  };
  for (const auto& c : cases) {
    SlabScene scene(c.thickness, Vector(0.0f, 0.0f, 1.0f), Color(2.0f));
    scene.shadeFromAbove();
    SCOPED_TRACE(c.thickness);
    expectColor(backTransmission(scene.rc, back, c.roughness, c.depth, 1), back * 2.0f * c.fraction);
    EXPECT_EQ(scene.rc.hitDist, 10.0) << "the shading point keeps its hit";
  }
  // Lit from above, the far side is dark.
  SlabScene above(1.0f, Vector(0.0f, 0.0f, -1.0f));
  above.shadeFromAbove();
  expectColor(backTransmission(above.rc, back, 0.0f, 2.0f, 1), Color(0.0f));
}

TEST(BackTransmission, TheSamplerPacksWhatItAnswers) {
  SlabScene scene(1.0f, Vector(0.0f, 0.0f, 1.0f));
  scene.shadeFromAbove();
  SSSBackScatterSampler sampler(1, &scene.rc, 3.0f, 2.0f, Color(1.0f), 0.0f);
  KUtils::IrradianceSample record{};
  Color out;
  expectColor(sampler.sample(out, Vector(), Vector(), &record), Color(0.5f));
  EXPECT_EQ(record.color, packSampleColor(Color(0.5f)));
  EXPECT_EQ(sampler.getRadius(), 3.0f);
}

// Direct light on a rough diffuse surface of the sampler's colour, with the context's flags and depth as they were
// once it is done.
TEST(LightMapSample, DirectLightOnTheRoughSurfaceAndTheContextAsItWas) {
  const float cosine = 0.5f, roughness = 0.25f;
  SlabScene scene(10.0f, -Vector(std::sqrt(1.0f - cosine * cosine), 0.0f, cosine));
  scene.shadeFromAbove();
  const Color colour(0.5f, 0.25f, 1.0f);
  SSSLightMapSampler sampler(1, &scene.rc, 2.0f, colour, roughness);
  const int flags = scene.rc.flags, depth = scene.rc.reflectionDepth;
  KUtils::IrradianceSample record{};
  Color out;
  const Color lit = sampler.sample(out, Vector(), Vector(), &record);
  expectColor(lit, colour * (std::pow(cosine, 1.0f - roughness) * (2.0f - roughness) * 0.5f));
  EXPECT_EQ(record.color, packSampleColor(lit));
  EXPECT_EQ(scene.rc.flags, flags);
  EXPECT_EQ(scene.rc.reflectionDepth, depth);
  EXPECT_EQ(sampler.getRadius(), 2.0f);
}

}  // namespace
