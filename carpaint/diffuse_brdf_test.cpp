/*
 * Checks the diffuse lobe through its sampler calls: sampled directions follow a cosine density
 * with a matching density value, and eval scales light by colour and cosine while passing on the
 * transparent share. It also checks that a white lobe reflects all its light, and how sides, light
 * weighting, rejected directions and traceForward behave. Each test fills a lobe with setUp, and
 * the sampling tests get their child context from getNewContext before calling setupContext.
 */
#include "carpaint/diffuse_brdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "carpaint/lobe_test_support.h"

namespace KUtils {
namespace {

constexpr float pi = 3.14159265f;

void setUp(MyDiffuseBRDF& lobe, const KeloContext& rc, const Color& color) {
  lobe.diffuseColor = color;
  lobe.transparency = Color(0.0f);
  lobe.lightWeighting = 0;
  lobe.doubleSided = 0;
  lobe.hitSide = rc.hitSide;
  lobe.enabled = 1;
  lobe.normal = rc.normal;
  // Called for its side effect: it sets normalInUse, which eval reads.
  lobe.getBRDF(BSDF_FRONT);
}

TEST(DiffuseLobe, SampledDensityIsTwiceTheCosine) {
  ShadingPoint sp(0.4f);
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(1.0f));
  int samplerId = 0;
  KeloContext* child = lobe.getNewContext(sp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(samplerId, MyDiffuseBRDF::samplerId);
  EXPECT_EQ(child->flags, 0x8010);
  TestRandom random(3);
  for (int i = 0; i < 1000; ++i) {
    child->sampleSeed = uint32_t(i);
    ASSERT_EQ(lobe.setupContext(sp.rc, *child, random.next(), 0), 1.0f);
    // The density must be 2 cos(theta) against the lobe's normal, the same scale eval uses for l.
    EXPECT_NEAR(child->sampleDensity, 2.0f * dot(child->rayDir, lobe.normal), 1e-5f);
    EXPECT_EQ(child->rayDirCopy, child->rayDir);
  }
}

TEST(DiffuseLobe, SampledDirectionsFollowTheCosineDensity) {
  ShadingPoint sp;
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(1.0f));
  int samplerId = 0;
  KeloContext* child = lobe.getNewContext(sp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  // Bins of cos(theta) and phi over the upper hemisphere; the cosine density integrates in closed form:
  // the mass between c0 and c1 is (c1^2 - c0^2) spread evenly over phi.
  constexpr int thetaBins = 10, phiBins = 8, samples = 200000;
  std::vector<double> observed(thetaBins * phiBins, 0.0);
  TestRandom random(11);
  for (int i = 0; i < samples; ++i) {
    child->sampleSeed = uint32_t(i) * 2654435761u;
    ASSERT_EQ(lobe.setupContext(sp.rc, *child, random.next(), 0), 1.0f);
    const Vector d = child->rayDir;
    float phi = std::atan2(d.y, d.x);
    if (phi < 0.0f)
      phi += 2.0f * pi;
    // d.z is read as cos(theta), so the bins take the shading normal to lie along z. Without the
    // min, a z of exactly 1 would land in bin 10.
    const int t = std::min(thetaBins - 1, int(d.z * thetaBins));
    const int p = std::min(phiBins - 1, int(phi / (2.0f * pi) * phiBins));
    observed[size_t(t * phiBins + p)] += 1.0;
  }
  double chi = 0.0;
  for (int t = 0; t < thetaBins; ++t) {
    const double c0 = double(t) / thetaBins, c1 = double(t + 1) / thetaBins;
    // The first cos band expects (0.01 - 0) / 8 * 200000 = 250 per phi bin, and the last expects
    // (1 - 0.81) / 8 * 200000 = 4750.
    const double expected = (c1 * c1 - c0 * c0) / phiBins * samples;
    for (int p = 0; p < phiBins; ++p) {
      const double o = observed[size_t(t * phiBins + p)];
      chi += (o - expected) * (o - expected) / expected;
    }
  }
  const int dof = thetaBins * phiBins - 1;
  // The bound is the chi-square mean plus six standard deviations: 79 + 6 * sqrt(158), about 154.
  EXPECT_LT(chi, dof + 6.0 * std::sqrt(2.0 * dof));
}

TEST(DiffuseLobe, WhiteLobeReflectsAllTheLightItGets) {
  ShadingPoint sp(0.7f);
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(1.0f));
  constexpr int n = 400;
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      Color light(1.0f), orig(1.0f);
      // The first argument is taken as cos(theta), as in the 60-degree case below, so the grid
      // spreads directions evenly in cos over the upper hemisphere. eval gives cos there with mean
      // 0.5, and the factor 2 brings a lobe that loses nothing to 1.
      const Vector dir = sphereDirection((i + 0.5f) / n, (j + 0.5f) / n * 2.0f * pi);
      sum += 2.0 * lobe.eval(sp.rc, dir, light, orig, deltaLightDensity, EVAL_DIFFUSE).r;
    }
  const double energy = sum / (double(n) * n);
  EXPECT_LE(energy, 1.0 + 1e-3);
  EXPECT_NEAR(energy, 1.0, 1e-3);
}

TEST(DiffuseLobe, EvalIsLightTimesColourTimesCosine) {
  ShadingPoint sp;
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(0.5f, 0.25f, 1.0f));
  lobe.transparency = Color(0.5f);
  const Vector dir = normalize(Vector(1.0f, 0.0f, 1.0f));
  Color light(2.0f), orig(2.0f);
  const Color result = lobe.eval(sp.rc, dir, light, orig, 1.0f, EVAL_DIFFUSE);
  // Red is light 2 times colour 0.5 times cos 45 degrees, 0.707.
  EXPECT_NEAR(result.r, 2.0f * 0.5f * 0.70710678f, 1e-6f);
  EXPECT_NEAR(result.g, 2.0f * 0.25f * 0.70710678f, 1e-6f);
  // The light passed on is multiplied by the transparency, also when the diffuse bit is clear.
  EXPECT_EQ(light, Color(1.0f));
  EXPECT_EQ(orig, Color(1.0f));
  Color light2(2.0f), orig2(2.0f);
  // With only the specular bit set, nothing is reflected, yet the light passed on is still halved.
  EXPECT_EQ(lobe.eval(sp.rc, dir, light2, orig2, 1.0f, EVAL_SPECULAR), Color(0.0f));
  EXPECT_EQ(light2, Color(1.0f));
}

TEST(DiffuseLobe, LightWeightingAndItsZeroCase) {
  ShadingPoint sp;
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(1.0f));
  lobe.lightWeighting = 1;
  Color light(1.0f), orig(1.0f);
  // l = 2 cos = 1 at 60 degrees; with p = 1 the weighted value is 1 * 1 / (1 + 1).
  const Vector dir = sphereDirection(0.5f, 0.0f);
  EXPECT_NEAR(lobe.eval(sp.rc, dir, light, orig, 1.0f, EVAL_DIFFUSE).r, 0.25f, 1e-6f);
  // Both densities 0 (light from below, no light density): 0, not 0/0.
  Color light2(1.0f), orig2(1.0f);
  const Color below = lobe.eval(sp.rc, Vector(0.0f, 0.0f, -1.0f), light2, orig2, 0.0f, EVAL_DIFFUSE);
  EXPECT_EQ(below, Color(0.0f));
}

TEST(DiffuseLobe, NoSampleContextWithoutDiffuseOrFromTheBack) {
  ShadingPoint sp;
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(1.0f));
  int samplerId = 0;
  EXPECT_EQ(lobe.getNewContext(sp.rc, samplerId, 0), nullptr);
  // A nonzero hitSide alone is enough for getNewContext to refuse.
  sp.rc.hitSide = 1;
  EXPECT_EQ(lobe.getNewContext(sp.rc, samplerId, 1), nullptr);
}

TEST(DiffuseLobe, DirectionBelowTheGeometricSurfaceHasWeightZero) {
  ShadingPoint sp;
  // A shading normal tilted away from the geometric one: part of its hemisphere lies below the surface.
  sp.rc.normal = normalize(Vector(1.0f, 0.0f, 0.3f));
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(1.0f));
  int samplerId = 0;
  KeloContext* child = lobe.getNewContext(sp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  int rejected = 0;
  for (int i = 0; i < 400; ++i) {
    child->sampleSeed = uint32_t(i) * 7u;
    // A marker no sample can produce, so the test can see that a rejected sample leaves rayDir as
    // it was.
    child->rayDir = Vector(9.0f, 9.0f, 9.0f);
    // u runs evenly over (0, 1), so the tilted hemisphere is covered and some directions must fall
    // below the geometric normal.
    const float w = lobe.setupContext(sp.rc, *child, (i + 0.5f) / 400.0f, 0);
    if (w == 0.0f) {
      ++rejected;
      EXPECT_EQ(child->rayDir, Vector(9.0f, 9.0f, 9.0f));
    } else {
      EXPECT_GE(dot(child->rayDir, sp.rc.geomNormal), 0.0f);
    }
  }
  EXPECT_GT(rejected, 0);
}

TEST(DiffuseLobe, SidesAndTheNormalInUse) {
  ShadingPoint sp;
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(1.0f));
  lobe.doubleSided = 1;
  lobe.hitSide = 1;
  // Double-sided with a back hit: only the back side is answered, and its normal in use is the
  // flipped one.
  EXPECT_EQ(lobe.getBRDF(BSDF_FRONT), nullptr);
  EXPECT_EQ(lobe.getBRDF(BSDF_BACK), &lobe);
  EXPECT_EQ(lobe.normalInUse, -lobe.normal);
  // Single-sided: the front is answered, and the normal in use goes back to the lobe's own.
  lobe.doubleSided = 0;
  EXPECT_EQ(lobe.getBRDF(BSDF_BACK), nullptr);
  EXPECT_EQ(lobe.getBRDF(BSDF_FRONT), &lobe);
  EXPECT_EQ(lobe.normalInUse, lobe.normal);
}

TEST(DiffuseLobe, TraceForwardGivesDiffuseIlluminationTimesColour) {
  ShadingPoint sp;
  sp.core.settings().diffuseSamples = 0;
  sp.core.addLight(std::make_unique<DirectionalLight>(Vector(0.0f, 0.0f, -1.0f), Color(2.0f)));
  MyDiffuseBRDF lobe;
  setUp(lobe, sp.rc, Color(0.5f));
  lobe.transparency = Color(0.25f);
  lobe.traceForward(sp.rc, 1);
  // The light's 2 times the colour 0.5. With diffuse samples set to 0, the test expects nothing
  // added for indirect light.
  EXPECT_FLOAT_EQ(sp.rc.resultColor.r, 1.0f);
  EXPECT_EQ(sp.rc.resultTransparency, Color(0.25f));
  EXPECT_EQ(sp.rc.resultTransparency2, Color(0.25f));
  // The opacity expected is one minus the transparency of 0.25.
  EXPECT_EQ(sp.rc.resultOpacity, Color(0.75f));
  lobe.traceForward(sp.rc, 0);
  EXPECT_EQ(sp.rc.resultColor, Color(0.0f));
}

}  // namespace
}  // namespace KUtils
