/*
 * Tests the sun's direct light, its photon emission and its pooled sampler against values worked
 * out in closed form from the model's cone colour and cosine. Each direct-light test builds a
 * SunScene, which sets the model up from the settings. Any meshes are added next, and the ray
 * server must be built before lightAt is called. lightAt writes a hit at the given point and
 * normal into the scene's one context and asks sunDirectLight for the light through a Lambert BRDF
 * with shadows traced. Photon tests read the photon context's origin, direction, power and
 * densities after emitSunPhoton.
 */
#include "sky/sun_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/kelocore/test_lambert.h"

namespace KUtils {
namespace {

// Its shadow transparency is zero, so any shadow ray that meets a mesh with this shader is fully
// blocked.
struct Opaque : SurfaceShader {
  void shade(KeloContext& rc) override { rc.resultColor = Color(0.0f); }
  Color shadowTransparency(KeloContext&) override { return Color(0.0f); }
};

// A point at the origin under the sun, with whatever the scene holds.
struct SunScene {
  KeloCore core;
  // Declared after core because its initialiser takes core, and members are built in declaration
  // order.
  KeloRenderer renderer{core, 1};
  KeloContext rc;
  Opaque opaque;
  SunSkyData model;
  TestLambert lambert;

  // Only the model is set up here: the ray server is left unbuilt, so each test adds its meshes
  // first and then builds it.
  explicit SunScene(const SunParams& p) { setupSunSky(model, p); }
  // The same context is reused on every call, so passMode and flags set by a test before the call
  // carry into each lookup.
  Color lightAt(const Vector& p, const Vector& n) {
    rc.renderer = &renderer;
    rc.hit = 1;
    rc.hitPoint = TracePoint(p);
    rc.normal = rc.geomNormal = n;
    // The Lambert BRDF gets the same normal as the context, so its cosine is taken against the
    // surface being lit.
    lambert.n = n;
    return sunDirectLight(model, rc, lambert, 1);
  }
};

SunParams bigSun(const Vector& dir) {
  SunParams p;
  p.sunDirection = dir;
  p.sizeMultiplier = 20.0f;  // an angular radius of about 5.3 degrees
  // 16 subdivisions give 16^2 = 256 cone samples and shadow rays per lookup.
  p.shadowSubdivs = 16;
  return p;
}

TEST(SunDirectLight, ATiltedSurfaceGetsTheConesMeanCosine) {
  for (float beta : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(beta);
    SunScene s(bigSun(Vector(0.0f, 0.0f, 1.0f)));
    s.core.getRayServer().build();
    const Color light = s.lightAt(Vector(), Vector(std::sin(beta), 0.0f, std::cos(beta)));
    const float cosAlpha = s.model.cosSunRadius;
    // For a sun straight up and a surface tilted by beta, the perpendicular parts of the cone's
    // directions average out, so the mean cosine is cos beta (1 + cos alpha) / 2; the 1% tolerance
    // covers the noise of 256 samples.
    const float expected = 2.0f * s.model.sunConeColor.g * std::cos(beta) * (1.0f + cosAlpha) / 2.0f;
    EXPECT_NEAR(light.g, expected, 1e-2f * expected);
  }
}

TEST(SunDirectLight, CastsAPenumbraAboutTwiceTheHeightTimesTanAlphaWide) {
  // An opaque half-plane x < 0 at height 1 over the ground, the sun straight above.
  SunScene s(bigSun(Vector(0.0f, 0.0f, 1.0f)));
  TriangleMesh wall;
  wall.vertices = {Vector(-100.0f, -100.0f, 1.0f), Vector(0.0f, -100.0f, 1.0f), Vector(0.0f, 100.0f, 1.0f),
                   Vector(-100.0f, 100.0f, 1.0f)};
  wall.faces = {0, 1, 2, 0, 2, 3};
  wall.shader = &s.opaque;
  s.core.getRayServer().addMesh(wall);
  s.core.getRayServer().build();
  const Vector up(0.0f, 0.0f, 1.0f);
  const float full = s.lightAt(Vector(5.0f, 0.0f, 0.0f), up).g;
  // With the wall at height 1 the penumbra spans tan(alpha) either side of x = 0, about 0.093 at
  // 5.3 degrees.
  const float halfWidth = std::tan(std::acos(s.model.cosSunRadius));  // h tan(alpha) with h = 1
  // Dividing by the unshadowed light at x = 5, far outside the penumbra, cancels the sun's colour.
  auto fraction = [&](float x) { return s.lightAt(Vector(x, 0.0f, 0.0f), up).g / full; };
  // Just past either edge the point is fully dark or fully lit, at x = 0 half the disc is hidden,
  // and at 0.7 of the half width it is partly lit on both sides, which a hard shadow would not
  // give.
  EXPECT_LT(fraction(-1.05f * halfWidth), 0.01f);
  EXPECT_GT(fraction(1.05f * halfWidth), 0.99f);
  EXPECT_NEAR(fraction(0.0f), 0.5f, 0.05f);
  EXPECT_GT(fraction(-0.7f * halfWidth), 0.02f);
  EXPECT_LT(fraction(0.7f * halfWidth), 0.98f);
}

TEST(SunDirectLight, NoLightWhereTheWholeDiscIsBelowTheSurface) {
  SunScene s(bigSun(Vector(0.0f, 0.0f, 1.0f)));
  s.core.getRayServer().build();
  // A normal pointing straight away from the sun puts the whole 5.3-degree disc below the surface,
  // so the result must be exactly zero, not just small.
  EXPECT_EQ(s.lightAt(Vector(), Vector(0.0f, 0.0f, -1.0f)), Color(0.0f));
}

TEST(SunDirectLight, ASunTooSmallToSampleStillLightsAndShadows) {
  SunParams p;
  p.sunDirection = Vector(0.0f, 0.0f, 1.0f);
  p.sizeMultiplier = 0.1f;  // cos alpha above 0.999999: no cone samples
  SunScene s(p);
  s.core.getRayServer().build();
  ASSERT_GT(s.model.cosSunRadius, 0.999999f);
  const Color light = s.lightAt(Vector(), Vector(0.0f, 0.0f, 1.0f));
  // The one direction along the axis has cosine 1 on this normal, so the light is exactly twice
  // the cone colour with no sampling noise, hence the 1e-6 tolerance.
  EXPECT_NEAR(light.g, 2.0f * s.model.sunConeColor.g, 1e-6f * light.g);
  EXPECT_GT(light.g, 0.0f);
}

TEST(SunDirectLight, ThePrepassLightsOnlyTheIrradianceMapsSamples) {
  const struct {
    int passMode, flags;
    bool lit;
  } cases[] = {{PASS_FINAL, 0, true}, {PASS_PREPASS, 0, false}, {PASS_PREPASS, RC_MAP_SAMPLE, true},
               {PASS_PREPASS, RC_LIGHTS_MAP_SAMPLE, true}};
  for (float size : {20.0f, 0.1f}) {  // sampled in the cone, and as one direction
    SunParams p = bigSun(Vector(0.0f, 0.0f, 1.0f));
    p.sizeMultiplier = size;
    SunScene s(p);
    s.core.getRayServer().build();
    // In the prepass only contexts flagged as map samples are lit; the final pass lights a context
    // with no flags.
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "size " << size << " pass " << c.passMode << " flags " << c.flags);
      s.rc.passMode = c.passMode;
      s.rc.flags = c.flags;
      EXPECT_EQ(s.lightAt(Vector(), Vector(0.0f, 0.0f, 1.0f)).g > 0.0f, c.lit);
    }
  }
}

// A photon's power over the disc it crosses (r^2, with the power scale) is the sun's cone colour, the same light
// the direct light hands a surface facing the sun (twice the cone colour times the cone's mean cosine): at every
// size, with the colours normalised to white or not.
TEST(SunPhotons, CarryTheSunsLightAtEverySize) {
  for (int normalizeToWhite : {0, 1})
    for (float size : {0.05f, 0.2f, 1.0f, 4.0f}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " normalised " << normalizeToWhite);
      SunParams p;
      p.sunDirection = Vector(0.0f, 0.0f, 1.0f);
      p.sizeMultiplier = size;
      p.normalizeToWhite = normalizeToWhite;
      p.photonEmitRadius = 3.0f;
      SunScene s(p);
      s.core.getRayServer().build();
      // The cone term is worked out here from the raw sizes, so the check does not reuse the
      // model's own value.
      const double cone = 1.0 - std::cos(std::asin(size * 695000.0 / 149140000.0));
      const float meanCosine = float(1.0 - cone / 2.0);
      const Color direct = s.lightAt(Vector(), Vector(0.0f, 0.0f, 1.0f));
      PhotonContext pc(nullptr, 7);
      emitSunPhoton(s.model, pc, 0.25f);
      ASSERT_TRUE(pc.started);
      for (int c = 0; c < 3; ++c) {
        // Dividing by the disc's r^2 = 9 and by the 0.25 power scale leaves the power per unit of
        // disc.
        const float carried = pc.power[c] / (3.0f * 3.0f * 0.25f);
        EXPECT_NEAR(carried, s.model.sunConeColor[c], 1e-5f * s.model.sunConeColor[c]);
        EXPECT_NEAR(2.0f * carried * meanCosine, direct[c], 1e-3f * direct[c]);
      }
    }
}

TEST(SunPhotons, PassThroughTheTargetDiscAndHalfLandInsideRadiusOverRootTwo) {
  SunParams p = bigSun(normalize(Vector(0.3f, -0.2f, 1.0f)));
  p.sunPosition = Vector(3.0f, -2.0f, 10.0f);
  p.targetDistance = 12.0f;
  p.photonEmitRadius = 4.0f;
  SunSkyData model;
  setupSunSky(model, p);
  // The target lies targetDistance from the sun's position, against the sun's direction.
  const Vector target = p.sunPosition - p.sunDirection * p.targetDistance;
  int inside = 0;
  const int count = 4000;
  for (int i = 0; i < count; ++i) {
    PhotonContext pc(nullptr, uint64_t(i));
    pc.flags = PHOTON_WANTS_DENSITIES;
    emitSunPhoton(model, pc, 1.0f);
    ASSERT_TRUE(pc.started);
    // Where the photon crosses the plane through the target across the sun's direction.
    const Vector o = pc.origin.toVector();
    // Distance along the photon's direction to the plane through the target that lies across the
    // sun's direction.
    const float t = dot(target - o, p.sunDirection) / dot(pc.dir, p.sunDirection);
    const Vector offset = o + pc.dir * t - target;
    const float r = std::sqrt(dot(offset, offset));
    // No photon may cross outside the 4-unit disc, up to float rounding.
    ASSERT_LE(r, 4.0f * 1.0001f);
    // For photons uniform over the disc's area, the share within radius r / sqrt 2 is (1 / sqrt
    // 2)^2 = 0.5.
    inside += r <= 4.0f / std::sqrt(2.0f);
    // With PHOTON_WANTS_DENSITIES set, densities[1] is one over the disc's area, pi 4^2.
    EXPECT_FLOAT_EQ(pc.densities[1], 1.0f / (3.14159265f * 16.0f));
  }
  EXPECT_NEAR(double(inside) / count, 0.5, 0.03);
  SunParams none = p;
  // A zero emit radius leaves no disc to emit from, so the photon must not start.
  none.photonEmitRadius = 0.0f;
  setupSunSky(model, none);
  PhotonContext pc(nullptr, 1);
  emitSunPhoton(model, pc, 1.0f);
  EXPECT_FALSE(pc.started);
}

TEST(SunLightSampler, AnswersTheEmissionDensityInsideTheDiscOnly) {
  SunParams p;
  p.sunDirection = Vector(0.0f, 0.0f, 1.0f);
  p.sunPosition = Vector(0.0f, 0.0f, 100.0f);
  p.photonEmitRadius = 2.0f;
  SunSkyData model;
  setupSunSky(model, p);
  SunLightSampler sampler;
  sampler.model = &model;
  KeloContext rc;
  float emission = 0.0f, atPoint = 0.0f;
  rc.hitPoint = TracePoint(Vector(1.0f, 1.0f, 0.0f));
  sampler.getDensities(rc, emission, atPoint);
  // The point (1, 1, 0) is sqrt 2 from the disc's axis, inside radius 2, so atPoint is one over
  // the area, pi 2^2.
  EXPECT_EQ(emission, 1.0f);
  EXPECT_FLOAT_EQ(atPoint, 1.0f / (3.14159265f * 4.0f));
  rc.hitPoint = TracePoint(Vector(3.0f, 0.0f, 0.0f));
  sampler.getDensities(rc, emission, atPoint);
  // At (3, 0, 0), 3 from the axis and outside the disc, atPoint is the sampler's 1e18.
  EXPECT_EQ(atPoint, 1e18f);
}

}  // namespace
}  // namespace KUtils
