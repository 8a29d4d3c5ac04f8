/*
 * Checks the Blinn and Ward glossy lobes against their own formulas and against what the renderer
 * expects of them. Sampling is tested two ways: each sampled density must match lobeDensity at
 * that direction, and a chi-square test compares sampled directions with the density integrated
 * over bins. Further tests cover energy, exponents, mirrors about the shading or the geometric
 * normal, zero-density corners, trace modes, sides, the depth limit and sample counts. initLobe
 * sets up a white, opaque lobe with 16 samples.
 */
#include "carpaint/blinn_bsdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "carpaint/lobe_test_support.h"

namespace KUtils {
namespace {

constexpr float pi = 3.14159265f;

template <typename Lobe>
void initLobe(Lobe& lobe, const KeloContext& rc, float glossiness, int traceMode = 1) {
  // White colour, no transparency, 4 subdivisions (16 samples), cutoff 0.001, no trace on a
  // single-sided back hit, not double-sided, sampler 1.
  lobe.init(rc, Color(1.0f), Color(0.0f), glossiness, 4, 0.001f, 1, 0, traceMode, 1);
}

struct LobeCase {
  bool ward;
  float glossiness;
  float viewAngle;
};

// Blinn and Ward, each at three glossiness values and view angles.
const LobeCase lobeCases[] = {{false, 0.3f, 0.0f}, {false, 0.45f, 0.6f}, {false, 0.6f, 1.1f},
                              {true, 0.3f, 0.0f},  {true, 0.6f, 0.5f},   {true, 0.8f, 1.0f}};

BlinnBSDF& pick(const LobeCase& c, BlinnBSDF& blinn, WardBSDF& ward) {
  // The Ward lobe is used through its BlinnBSDF base, so one test body covers both lobes.
  return c.ward ? static_cast<BlinnBSDF&>(ward) : blinn;
}

TEST(GlossyLobes, SampledDensityIsTheLobesDensityAtThatDirection) {
  for (const LobeCase& c : lobeCases) {
    ShadingPoint sp(c.viewAngle);
    BlinnBSDF blinn;
    WardBSDF ward;
    BlinnBSDF& lobe = pick(c, blinn, ward);
    initLobe(lobe, sp.rc, c.glossiness);
    TestRandom random(7);
    for (int i = 0; i < 2000; ++i) {
      const float u1 = random.next(), u2 = random.next();
      Vector dir;
      float density = 0.0f;
      lobe.sampleDirection(u1, u2, sp.rc.rayDir, dir, density);
      // Densities of 1e17 and above stand for the infinite density of a mirror-like sample and are
      // not compared.
      if (density >= 1e17f)
        continue;
      const float own = lobe.lobeDensity(dir, sp.rc.rayDir);
      // The lobe's own thresholds cut what the sampler still reports.
      if (own == 0.0f)
        continue;
      // The tolerance is 0.2% of the density plus a small floor for densities near 0.
      EXPECT_NEAR(own, density, 2e-3f * density + 1e-6f) << c.ward << " " << c.glossiness << " u " << u1 << "," << u2;
    }
  }
}

// Chi-square of sampled directions against the lobe's density over the sphere, in bins of cos(theta) and phi.
// A half-vector that faces along the view direction mirrors the view into the surface, where the density is 0; and
// around the view direction itself the density has an integrable singularity that a quadrature misses. Those
// samples and bins form one leftover bin, expecting what the regular bins leave over.
double chiSquare(BlinnBSDF& lobe, const Vector& view, int samples, int& dof) {
  constexpr int thetaBins = 40, phiBins = 16, sub = 8;
  std::vector<double> observed(thetaBins * phiBins + 1, 0.0), expected(thetaBins * phiBins + 1, 0.0);
  TestRandom random(99);
  for (int i = 0; i < samples; ++i) {
    Vector dir;
    float density = 0.0f;
    lobe.sampleDirection(random.next(), random.next(), view, dir, density);
    // For the Blinn sampler dir - view is h scaled by d, so this catches a half vector facing
    // along the view, which mirrors it into the surface.
    if (dot(dir - view, lobe.normal) <= 0.0f) {
      observed.back() += 1.0;
      continue;
    }
    const float cosTheta = std::fmax(-1.0f, std::fmin(1.0f, dir.z));
    float phi = std::atan2(dir.y, dir.x);
    if (phi < 0.0f)
      phi += 2.0f * pi;
    // cosTheta -1 falls in bin 0 and values near 1 in bin 39; the min keeps cosTheta = 1 inside
    // the last bin.
    const int t = std::min(thetaBins - 1, int((cosTheta + 1.0f) * 0.5f * thetaBins));
    const int p = std::min(phiBins - 1, int(phi / (2.0f * pi) * phiBins));
    observed[size_t(t * phiBins + p)] += 1.0;
  }
  // Expected counts: the density (relative to 2 pi) integrated over each bin in cos(theta) and phi.
  const double dCos = 2.0 / thetaBins / sub, dPhi = 2.0 * pi / phiBins / sub;
  expected.back() = samples;
  // Each regular bin is integrated by the midpoint rule on an 8 by 8 grid in cos(theta) and phi.
  for (int t = 0; t < thetaBins; ++t)
    for (int p = 0; p < phiBins; ++p) {
      double sum = 0.0;
      bool nearView = false;
      for (int i = 0; i < sub; ++i)
        for (int j = 0; j < sub; ++j) {
          const float cosTheta = float(-1.0 + (t * sub + i + 0.5) * dCos);
          const float phi = float((p * sub + j + 0.5) * dPhi);
          const Vector dir = sphereDirection(cosTheta, phi);
          nearView = nearView || dot(dir, view) > 0.98f;
          sum += lobe.lobeDensity(dir, view) / (2.0 * pi) * dCos * dPhi;
        }
      const size_t k = size_t(t * phiBins + p);
      // Bins touching the view's singularity move their samples to the leftover bin and expect
      // nothing themselves.
      if (nearView) {
        observed.back() += observed[k];
        observed[k] = 0.0;
        continue;
      }
      expected[k] = sum * samples;
      expected.back() -= sum * samples;
    }
  // Bins expecting fewer than five samples are pooled into one.
  double chi = 0.0, pooledObserved = 0.0, pooledExpected = 0.0;
  dof = 0;
  for (size_t k = 0; k < observed.size(); ++k) {
    if (expected[k] < 5.0) {
      pooledObserved += observed[k];
      pooledExpected += expected[k];
      continue;
    }
    chi += (observed[k] - expected[k]) * (observed[k] - expected[k]) / expected[k];
    ++dof;
  }
  if (pooledExpected >= 5.0) {
    chi += (pooledObserved - pooledExpected) * (pooledObserved - pooledExpected) / pooledExpected;
    ++dof;
  }
  // One degree of freedom is lost because the observed and expected totals are equal.
  --dof;
  return chi;
}

TEST(BlinnLobe, SampledDirectionsFollowTheDensity) {
  const struct { float glossiness, viewAngle; } cases[] = {{0.3f, 0.0f}, {0.45f, 0.7f}, {0.5f, 1.2f}};
  for (const auto& c : cases) {
    ShadingPoint sp(c.viewAngle);
    BlinnBSDF lobe;
    initLobe(lobe, sp.rc, c.glossiness);
    int dof = 0;
    // The chi-square mean is dof and its deviation sqrt(2 dof): with 400 degrees the limit is
    // about 569.7.
    const double chi = chiSquare(lobe, sp.rc.rayDir, 400000, dof);
    // Far above the 99.999% point of the chi-square distribution with dof degrees of freedom.
    EXPECT_LT(chi, dof + 6.0 * std::sqrt(2.0 * dof)) << c.glossiness << " " << c.viewAngle << " dof " << dof;
  }
}

// Reflected energy of a white lobe under uniform white light from the upper hemisphere: the mean of 2 eval over
// uniform directions (eval gives colour * light * value / 2, and the value is relative to 2 pi).
double reflectedEnergy(BRDFSampler& lobe, const KeloContext& rc) {
  constexpr int n = 400;
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Cosines from 0 to 1 and angles from 0 to 2 pi, evenly spaced, cover the upper hemisphere
      // uniformly by area.
      const Vector dir = sphereDirection((i + 0.5f) / n, (j + 0.5f) / n * 2.0f * pi);
      Color light(1.0f), orig(1.0f);
      sum += 2.0 * lobe.eval(rc, dir, light, orig, deltaLightDensity, EVAL_DIFFUSE | EVAL_SPECULAR).r;
    }
  return sum / (double(n) * n);
}

TEST(GlossyLobes, ReflectNoMoreEnergyThanArrives) {
  for (const LobeCase& c : lobeCases) {
    ShadingPoint sp(c.viewAngle);
    BlinnBSDF blinn;
    WardBSDF ward;
    BlinnBSDF& lobe = pick(c, blinn, ward);
    initLobe(lobe, sp.rc, c.glossiness);
    const double energy = reflectedEnergy(lobe, sp.rc);
    // The lobe may not create energy, beyond 1% for quadrature error, yet must still reflect a
    // fair share.
    EXPECT_LE(energy, 1.01) << c.ward << " " << c.glossiness << " " << c.viewAngle;
    EXPECT_GT(energy, 0.2) << c.ward << " " << c.glossiness << " " << c.viewAngle;
  }
}

TEST(GlossyLobes, EvalIsZeroNotNanWhereLobeAndLightDensityAreZero) {
  ShadingPoint sp;
  BlinnBSDF lobe;
  initLobe(lobe, sp.rc, 0.5f);
  Color light(1.0f), orig(1.0f);
  const Vector below(0.0f, 0.0f, -1.0f);
  // Both the lobe value and the light density are 0 here, so eval must not form 0/0.
  ASSERT_EQ(lobe.lobeValue(below, sp.rc.rayDir), 0.0f);
  const Color result = lobe.eval(sp.rc, below, light, orig, 0.0f, EVAL_SPECULAR);
  EXPECT_EQ(result, Color(0.0f));
}

TEST(GlossyLobes, ExponentsFromGlossiness) {
  BlinnBSDF blinn;
  WardBSDF ward;
  EXPECT_EQ(blinn.exponentFromGlossiness(1.0f), -1.0f);
  // Glossiness 0.5 gives 1 / 0.5^3.5 - 1 = 2^3.5 - 1; for Ward, glossiness 0.6 gives 0.4^2 = 0.16.
  EXPECT_NEAR(blinn.exponentFromGlossiness(0.5f), std::pow(2.0f, 3.5f) - 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(ward.exponentFromGlossiness(0.6f), 0.16f);
  EXPECT_EQ(ward.exponentFromGlossiness(1.0f), 0.0f);
}

TEST(BlinnLobe, MirrorCoatReflectsAboutTheShadingNormal) {
  ShadingPoint sp(0.4f);
  BlinnBSDF lobe;
  initLobe(lobe, sp.rc, 1.0f);
  EXPECT_EQ(lobe.paramU, -1.0f);
  EXPECT_EQ(lobe.paramV, -1.0f);
  Color light(1.0f), orig(1.0f);
  // A mirror gives no highlight and no sample count, yet it still makes one child ray.
  EXPECT_EQ(lobe.eval(sp.rc, Vector(0, 0, 1), light, orig, 1.0f, EVAL_SPECULAR), Color(0.0f));
  EXPECT_EQ(lobe.getNumSamples(sp.rc), 0);
  int samplerId = 0;
  KeloContext* child = lobe.getNewContext(sp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(samplerId, 1);
  EXPECT_EQ(child->flags, 0x9002 | RC_NO_SPECULAR);
  EXPECT_EQ(lobe.setupContext(sp.rc, *child, 0.3f, 0), 1.0f);
  const Vector& d = sp.rc.rayDir;
  // Mirroring about a +z normal keeps x and negates z.
  EXPECT_FLOAT_EQ(child->rayDir.x, d.x);
  EXPECT_FLOAT_EQ(child->rayDir.z, -d.z);
  EXPECT_EQ(child->rayDirCopy, child->rayDir);
}

TEST(BlinnLobe, MirrorCrossingTheSurfaceReflectsAboutTheGeometricNormal) {
  ShadingPoint sp(1.2f);
  // A shading normal tilted so far that its mirror direction goes below the geometric surface.
  sp.rc.normal = normalize(Vector(0.9f, 0.0f, 0.45f));
  BlinnBSDF lobe;
  initLobe(lobe, sp.rc, 1.0f);
  int samplerId = 0;
  KeloContext* child = lobe.getNewContext(sp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  lobe.setupContext(sp.rc, *child, 0.5f, 0);
  // The traced ray stays above the surface and is the mirror about the geometric normal instead.
  EXPECT_GT(dot(child->rayDir, sp.rc.geomNormal), 0.0f);
  EXPECT_FLOAT_EQ(child->rayDir.x, sp.rc.rayDir.x);
  EXPECT_FLOAT_EQ(child->rayDir.z, -sp.rc.rayDir.z);
}

TEST(GlossyLobes, SampleBelowTheGeometricSurfaceIsMirroredAboveIt) {
  ShadingPoint sp(1.3f);
  WardBSDF lobe;
  // A grazing view and a low glossiness make some samples fall below the surface.
  initLobe(lobe, sp.rc, 0.2f);
  int samplerId = 0;
  KeloContext* child = lobe.getNewContext(sp.rc, samplerId, 1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(samplerId, 1);
  int mirrored = 0;
  for (int s = 0; s < 200; ++s) {
    // A new seed per step changes the DMC parameter that setupContext draws.
    child->sampleSeed = uint32_t(s * 7919);
    const float u = float(s) / 200.0f;
    Vector raw;
    float density = 0.0f;
    // Uses the same u and DMC parameter as setupContext, so raw is the unmirrored direction it
    // sampled.
    lobe.sampleDirection(u, getDMCParam(*child, 1), sp.rc.rayDir, raw, density);
    EXPECT_EQ(lobe.setupContext(sp.rc, *child, u, 0), 1.0f);
    EXPECT_GE(dot(child->rayDir, sp.rc.geomNormal), 0.0f);
    if (dot(raw, sp.rc.geomNormal) < 0.0f) {
      ++mirrored;
      EXPECT_FLOAT_EQ(child->sampleDensity, lobe.lobeDensity(child->rayDir, sp.rc.rayDir));
    }
  }
  // At least one sample must have gone through the mirroring.
  EXPECT_GT(mirrored, 0);
}

TEST(WardLobe, ZeroRoughnessIsAMirrorWithInfiniteDensity) {
  ShadingPoint sp(0.3f);
  WardBSDF lobe;
  initLobe(lobe, sp.rc, 1.0f);
  EXPECT_EQ(lobe.paramU, 0.0f);
  const Vector mirror(sp.rc.rayDir.x, sp.rc.rayDir.y, -sp.rc.rayDir.z);
  // With roughness 0 the mirror direction has value 0 and density 1e18.
  EXPECT_EQ(lobe.lobeValue(mirror, sp.rc.rayDir), 0.0f);
  EXPECT_EQ(lobe.lobeDensity(mirror, sp.rc.rayDir), 1e18f);
  Vector dir;
  float density = 0.0f;
  lobe.sampleDirection(0.3f, 0.7f, sp.rc.rayDir, dir, density);
  EXPECT_EQ(density, 1e18f);
  EXPECT_NEAR(dir.x, mirror.x, 1e-6f);
  EXPECT_NEAR(dir.z, mirror.z, 1e-6f);
}

// A view along the surface and a half vector along the normal: d = 0 mirrors nothing and has no density.
TEST(BlinnLobe, HalfVectorAcrossTheViewHasNoDensity) {
  ShadingPoint sp;
  BlinnBSDF lobe;
  initLobe(lobe, sp.rc, 0.6f);
  const Vector along(1.0f, 0.0f, 0.0f);
  Vector dir;
  float density = -1.0f;
  // u1 = 1 puts h on the normal; with the view along x, d is 0, so dir stays the view.
  lobe.sampleDirection(1.0f, 0.0f, along, dir, density);
  EXPECT_EQ(density, 0.0f);
  EXPECT_EQ(dir, along);
}

TEST(GlossyLobes, TraceModeZeroGivesHighlightsButNoReflections) {
  ShadingPoint sp(0.3f);
  BlinnBSDF lobe;
  lobe.init(sp.rc, Color(0.8f), Color(0.25f), 0.5f, 4, 0.001f, 1, 0, 0, 1);
  // Transparency 0.25 becomes 1, but only after the reflection colour 0.8 * 0.75 = 0.6 has been
  // taken.
  EXPECT_EQ(lobe.transparency, Color(1.0f));
  EXPECT_FLOAT_EQ(lobe.reflectionColor.r, 0.6f);
  int samplerId = 0;
  // Only trace mode 1 makes child rays.
  EXPECT_EQ(lobe.getNewContext(sp.rc, samplerId, 1), nullptr);
  Color mult(1.0f);
  EXPECT_FLOAT_EQ(lobe.getLightMult(mult).r, 0.6f);
  const Vector mirror(-sp.rc.rayDir.x, 0.0f, -sp.rc.rayDir.z);
  Color light(1.0f), orig(1.0f);
  EXPECT_GT(lobe.eval(sp.rc, Vector(-mirror.x, 0.0f, mirror.z), light, orig, 1.0f, EVAL_SPECULAR).r, 0.0f);
}

TEST(GlossyLobes, SingleSidedBackHitNeitherShadesNorTraces) {
  ShadingPoint sp(0.3f);
  sp.rc.hitSide = 1;
  // A back hit, seen from below.
  sp.rc.rayDir = -sp.rc.rayDir;
  BlinnBSDF lobe;
  initLobe(lobe, sp.rc, 0.5f);
  // A back hit with singleSidedNoTrace set turns tracing off.
  EXPECT_EQ(lobe.noTrace, 1);
  Color light(1.0f), orig(1.0f), mult(1.0f);
  const Vector up(0.0f, 0.0f, -1.0f);
  EXPECT_EQ(lobe.eval(sp.rc, up, light, orig, 1.0f, EVAL_SPECULAR), Color(0.0f));
  EXPECT_EQ(lobe.getLightMult(mult), Color(0.0f));
  int samplerId = 0;
  EXPECT_EQ(lobe.getNewContext(sp.rc, samplerId, 1), nullptr);
  // Single-sided: the front is answered and the back is not.
  EXPECT_EQ(lobe.getBRDF(BSDF_FRONT), &lobe);
  EXPECT_EQ(lobe.getBRDF(BSDF_BACK), nullptr);
}

TEST(GlossyLobes, DoubleSidedAnswersOnlyTheSideThatWasHit) {
  ShadingPoint sp;
  sp.rc.hitSide = 1;
  BlinnBSDF lobe;
  lobe.init(sp.rc, Color(1.0f), Color(0.0f), 0.5f, 4, 0.001f, 0, 1, 1, 0);
  EXPECT_EQ(lobe.getBRDF(BSDF_FRONT), nullptr);
  // Double-sided with a back hit: only the back is answered, and the normal flips to -z.
  EXPECT_EQ(lobe.getBRDF(BSDF_BACK), &lobe);
  EXPECT_EQ(lobe.normal, Vector(0.0f, 0.0f, -1.0f));
}

// Records what a lobe writes to render channels.
struct ChannelRecorder : RenderChannelWriter {
  std::vector<std::pair<int, Color>> written;
  int isWanted(int) const override { return 1; }
  void write(int id, const Color& c) override { written.emplace_back(id, c); }
};

TEST(GlossyLobes, TooDeepToTraceWritesItsOwnResultAndChannels) {
  ShadingPoint sp;
  // A depth equal to the limit stops tracing.
  sp.rc.reflectionDepth = sp.core.settings().maxReflectionDepth;
  ChannelRecorder channels;
  sp.rc.channelWriter = &channels;
  BlinnBSDF lobe;
  lobe.init(sp.rc, Color(0.5f), Color(0.2f), 0.5f, 4, 0.001f, 1, 0, 1, 1);
  lobe.traceForward(sp.rc, 1);
  EXPECT_EQ(sp.rc.resultColor, Color(0.0f));
  // Transparency 0.2 and opacity 0.8; channel 1 gets the reflection colour 0.5 * 0.8 = 0.4.
  EXPECT_EQ(sp.rc.resultTransparency, Color(0.2f));
  EXPECT_EQ(sp.rc.resultTransparency2, Color(0.2f));
  EXPECT_FLOAT_EQ(sp.rc.resultOpacity.r, 0.8f);
  ASSERT_EQ(channels.written.size(), 3u);
  EXPECT_EQ(channels.written[1].first, RenderChannelsInfo::reflectChannels[1]);
  EXPECT_EQ(channels.written[1].second, lobe.reflectionColor);
  EXPECT_EQ(channels.written[0].second, Color(0.0f));
}

TEST(GlossyLobes, NumSamplesIsSubdivisionsSquaredOutsideLightOnlyPasses) {
  ShadingPoint sp;
  BlinnBSDF lobe;
  initLobe(lobe, sp.rc, 0.5f);
  // 4 subdivisions squared.
  EXPECT_EQ(lobe.getNumSamples(sp.rc), 16);
  sp.rc.passMode = PASS_PREPASS;
  EXPECT_EQ(lobe.getNumSamples(sp.rc), 0);
  sp.rc.passMode = PASS_FINAL;
  sp.rc.flags = RC_LIGHT_ONLY;
  EXPECT_EQ(lobe.getNumSamples(sp.rc), 0);
}

}  // namespace
}  // namespace KUtils
