#include "fastsss/naive_scattering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "fastsss/test_scene.h"

namespace {

using fastsss_test::SlabScene;
using KUtils::Color;
using KUtils::Vector;

TEST(NaiveScattering, SampleCountIsSubdivsSquaredWithinBounds) {
  const struct { int subdivs, samples; } cases[] = {
      {1, 1}, {8, 64}, {1000, 1000000}, {1024, kMaxNaiveSamples}, {46341, kMaxNaiveSamples}, {1000000, kMaxNaiveSamples},
      {0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(naiveSampleCount(c.subdivs), c.samples) << c.subdivs;
}

// The deep lobe is drawn with probability P_d = avg(d) / (avg(s) + avg(d)) out in the ring [Rs, Rd], the shallow
// one inside Rs; with nothing to scatter nothing is drawn.
TEST(NaiveScattering, RadiusDrawnPerLobe) {
  const Color s(0.3f), d(0.1f);  // P_d = 0.25
  const struct {
    float u;
    Color shallow, deep;
    float radius, probability;
  } cases[] = {
      {0.0f, s, d, 1.0f, 0.25f},
      {0.0625f, s, d, 1.0f + 3.0f * 0.5f, 0.25f},
      {0.25f, s, d, 0.0f, 0.75f},
      {0.4375f, s, d, 0.5f, 0.75f},
      {0.7f, s, Color(0.0f), std::sqrt(0.7f), 1.0f},  // black deep lobe: shallow only
      {0.5f, Color(0.0f), Color(0.0f), 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    const ScatterRadius r = drawScatterRadius(c.u, c.shallow, c.deep, 1.0f, 4.0f);
    EXPECT_NEAR(r.radius, c.radius, 1e-5f) << c.u;
    EXPECT_NEAR(r.probability, c.probability, 1e-6f) << c.u;
  }
}

// The lateral radii at which sample rays leave a flat surface, mapped back through the radius exponent and the
// drawing's distribution function, are uniform: a chi-square test over ten equal bins.
TEST(NaiveScattering, ExitRadiiFollowTheirDistribution) {
  const float Rs = 1.0f, Rd = 3.0f;
  for (float bias : {0.0f, 1.0f, -1.0f}) {
    SlabScene scene(50.0f, Vector(0.0f, 0.0f, -1.0f));
    scene.block().SetValue(pb_shallow_radius, 0, Rs);
    scene.block().SetValue(pb_deep_radius, 0, Rd);
    scene.block().SetValue(pb_bias, 0, bias);
    scene.block().SetValue(pb_algorithm, 0, int(kNaiveAlgorithm));
    FastSSSBSDF& bsdf = scene.shadeFromAbove();
    const float e = scene.material->params().radiusExponent;
    const float pd = bsdf.deep.intensity() / (bsdf.shallow.intensity() + bsdf.deep.intensity());
    const auto cdf = [&](float rho) {
      return rho < Rs ? (1.0f - pd) * rho * rho / (Rs * Rs)
                      : (1.0f - pd) + pd * std::pow((rho - Rs) / (Rd - Rs), 2.0f);
    };
    const Probe probe = probeBelow(scene.rc, Rd);
    FastSSSSampler sampler(scene.material->params(), bsdf, scene.rc, probe.radius, nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    constexpr int samples = 4000, bins = 10;
    std::vector<int> counts(bins, 0);
    for (int i = 0; i < samples; ++i) {
      probe.context->sampleSeed = uint32_t(random());
      probe.context->hit = 0;
      sampler.sampleColor(scene.rc, *probe.context, uniform(random));
      ASSERT_EQ(probe.context->hit, 1);
      const Vector exit = probe.context->hitPoint.toVector();
      EXPECT_NEAR(exit.z, 0.0f, 1e-4f);
      const float lateral = std::hypot(exit.x, exit.y);
      const float drawn = Rd * std::pow(lateral / Rd, 1.0f / e);
      ++counts[size_t(std::clamp(int(cdf(drawn) * bins), 0, bins - 1))];
    }
    double chiSquare = 0.0;
    for (int c : counts)
      chiSquare += std::pow(c - samples / bins, 2.0) / (samples / bins);
    EXPECT_LT(chiSquare, 27.9) << "bias " << bias;  // 9 degrees of freedom, p = 0.001
  }
}

// Through a slab of thickness 2 the probe meets the far side at distance 2, so the samples start 1 below the point;
// a thick one leaves the radius Rd times the trace depth.
TEST(NaiveScattering, ProbeShrinksTheRadiusInThinParts) {
  const struct { float thickness, traceDepth, radius; bool thin; } cases[] = {
      {2.0f, 1.0f, 1.0f, true}, {50.0f, 1.0f, 10.0f, false}, {50.0f, 0.5f, 5.0f, false}, {2.0f, 0.05f, 0.5f, false}};
  for (const auto& c : cases) {
    SlabScene scene(c.thickness, Vector(0.0f, 0.0f, -1.0f));
    scene.block().SetValue(pb_trace_depth, 0, c.traceDepth);
    scene.shadeFromAbove();
    const FastSSSParams& p = scene.material->params();
    const Probe probe = probeBelow(scene.rc, p.deepRadius * p.traceDepth);
    EXPECT_EQ(probe.thin, c.thin) << c.thickness;
    EXPECT_NEAR(probe.radius, c.radius, 1e-4f) << c.thickness;
    EXPECT_EQ(probe.context->rayDir, Vector(0.0f, 0.0f, -1.0f));
  }
}

// Nothing to scatter over: a deep radius of 0 gives black, not a sample along a zero direction.
TEST(NaiveScattering, ZeroDeepRadiusIsBlack) {
  for (float traceDepth : {1.0f, 0.0f}) {
    SlabScene scene(50.0f, Vector(0.0f, 0.0f, -1.0f));
    scene.block().SetValue(pb_deep_radius, 0, 0.0f);
    scene.block().SetValue(pb_trace_depth, 0, traceDepth);
    scene.block().SetValue(pb_algorithm, 0, int(kNaiveAlgorithm));
    EXPECT_EQ(naiveEstimate(scene.shadeFromAbove(), scene.rc), Color(0.0f)) << traceDepth;
  }
}

// With a trace depth of 0 the sample rays start at the point and run along its surface. The slab's top leans its
// shading normal towards +x, so the rays that go that way run down through the slab and leave it through the bottom,
// which a light from below lights; the others leave into the open.
TEST(NaiveScattering, TraceDepthZeroShootsFromThePoint) {
  SlabScene scene(1.0f, Vector(0.0f, 0.0f, 1.0f), Color(1.0f), Vector(0.5f, 0.0f, 1.0f));
  scene.block().SetValue(pb_trace_depth, 0, 0.0f);
  scene.block().SetValue(pb_shallow_color, 0, ::Color(0.5f, 0.5f, 0.5f));
  scene.block().SetValue(pb_deep_color, 0, ::Color(0.0f, 0.0f, 0.0f));
  scene.block().SetValue(pb_algorithm, 0, int(kNaiveAlgorithm));
  FastSSSBSDF& bsdf = scene.shadeFromAbove();
  const Color lit = naiveEstimate(bsdf, scene.rc);
  EXPECT_GT(lit.r, 0.0f);
  // Each sample that leaves through the bottom brings at most the shallow colour times (2 - r) / 2, the light
  // head-on.
  EXPECT_LE(lit.r, 0.5f * (2.0f - 0.25f) * 0.5f + 1e-5f);

  // The samples themselves: every ray starts at the point; the ones leaving through the bottom count.
  const Probe probe = probeBelow(scene.rc, 0.0f);
  EXPECT_FALSE(probe.thin);
  FastSSSSampler sampler(scene.material->params(), bsdf, scene.rc, probe.radius, nullptr);
  int leftThroughTheBottom = 0;
  for (int i = 0; i < 64; ++i) {
    const float u = (float(i) + 0.5f) / 64.0f;
    probe.context->sampleSeed = uint32_t(i) * 7919u;
    probe.context->hit = 0;
    const Color sample = sampler.sampleColor(scene.rc, *probe.context, u);
    EXPECT_EQ(probe.context->rayOrigin.toVector(), scene.rc.hitPoint.toVector());
    if (probe.context->hit && probe.context->hitPoint.z < -0.5) {
      ++leftThroughTheBottom;
      EXPECT_GT(sample.r, 0.0f);
    }
  }
  EXPECT_GT(leftThroughTheBottom, 16);
}

}  // namespace
