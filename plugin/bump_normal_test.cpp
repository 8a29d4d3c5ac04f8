/*
 * Tests computeBumpNormal with a shade context whose world transform maps (x, y, z) to (-y, x, z)
 * times a scale. The cases cover the transform, scaling by amount, negation for a flipped normal,
 * normalisation of huge values, and the nudge off perpendicular to the ray. They also cover the
 * log warnings for non-finite perturbations and results, checking text, level and code.
 */
#include "plugin/bump_normal.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/test_texmap.h"

namespace KUtils {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A host shade context whose world frame is its own turned a quarter about z and scaled.
struct TurnedShadeContext : ShadeContext {
  float scale = 1.0f;
  // Checking the space here makes every case also confirm that the perturbation is brought to
  // world space.
  Point3 VectorTo(const Point3& v, int toSpace) override {
    EXPECT_EQ(toSpace, REF_WORLD);
    return Point3(-v.y, v.x, v.z) * scale;
  }
};

struct BumpTexmap : ConstantTexmap {
  Point3 perturbation;
  Point3 EvalNormalPerturb(ShadeContext&) override { return perturbation; }
};

// Each test starts with normal +z and a ray along -z, so n . D is far from zero unless a test
// changes the ray. The texture is named "bumps", which the warnings quote.
struct BumpNormal : testing::Test {
  KeloCore core;
  KeloRenderer renderer{core, 1};
  KeloContext rc;
  TurnedShadeContext sc;
  BumpTexmap texture;

  void SetUp() override {
    rc.renderer = &renderer;
    rc.shadeContext = &sc;
    rc.normal = Vector(0.0f, 0.0f, 1.0f);
    rc.rayDir = Vector(0.0f, 0.0f, -1.0f);
    texture.SetName("bumps");
  }
};

// A tolerance of 1e-6 per component absorbs float rounding from normalising.
void expectNear(const Vector& a, const Vector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6f);
  EXPECT_NEAR(a.y, b.y, 1e-6f);
  EXPECT_NEAR(a.z, b.z, 1e-6f);
}

TEST_F(BumpNormal, PerturbationInWorldSpace) {
  const float s = 1.0f / std::sqrt(2.0f);
  const struct {
    const char* what;
    Point3 perturbation;
    float amount;
    int normalFlip;
    Vector expected;
  } cases[] = {
      {"none", Point3(), 1.0f, 0, Vector(0.0f, 0.0f, 1.0f)},
      {"along y, turned to -x", Point3(0.0f, 1.0f, 0.0f), 1.0f, 0, Vector(-s, 0.0f, s)},
      {"scaled by the amount", Point3(0.0f, 2.0f, 0.0f), 0.5f, 0, Vector(-s, 0.0f, s)},
      {"negated for a flipped normal", Point3(0.0f, 1.0f, 0.0f), 1.0f, 1, Vector(s, 0.0f, s)},
      {"large, normalised without overflow", Point3(0.0f, 3e38f, 0.0f), 1.0f, 0, Vector(-1.0f, 0.0f, 0.0f)},
  };
  // For example, perturbation (0, 1, 0) turns to (-1, 0, 0); added to (0, 0, 1) it gives (-1, 0,
  // 1), normalised to (-s, 0, s). The 3e38 case stays finite because the length is taken in
  // double.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    texture.perturbation = c.perturbation;
    rc.normalFlip = c.normalFlip;
    expectNear(computeBumpNormal(rc, &texture, c.amount), c.expected);
  }
  // Every perturbation here is finite, so nothing is logged.
  EXPECT_TRUE(core.getLog()->warnings().empty());
}

TEST_F(BumpNormal, WithoutTextureOrShadeContextTheShadingNormal) {
  rc.normal = Vector(0.0f, 0.6f, 0.8f);
  EXPECT_EQ(computeBumpNormal(rc, nullptr, 1.0f), rc.normal);
  texture.perturbation = Point3(1.0f, 0.0f, 0.0f);
  rc.shadeContext = nullptr;
  EXPECT_EQ(computeBumpNormal(rc, &texture, 1.0f), rc.normal);
}

// A bumped normal perpendicular to the ray is pushed off it: to the side it leans to, the negative side when exact.
TEST_F(BumpNormal, NeverPerpendicularToTheRay) {
  rc.rayDir = Vector(1.0f, 0.0f, 0.0f);
  const struct {
    float perturbationY;  // turned to -x, against the ray
    double expectedDot;
  } cases[] = {{0.0f, -1e-6}, {-5e-7f, 1e-6}, {5e-7f, -1e-6}};
  // With the ray along +x, y -5e-7 turns to x 5e-7, so t = 5e-7 and n moves by 5e-7 along D, to a
  // dot of 1e-6. With y 0, t is exactly 0 and n is pushed to the negative side, -1e-6.
  for (const auto& c : cases) {
    texture.perturbation = Point3(0.0f, c.perturbationY, 0.0f);
    const Vector n = computeBumpNormal(rc, &texture, 1.0f);
    EXPECT_NEAR(dot(n, rc.rayDir), c.expectedDot, 1e-8) << c.perturbationY;
    EXPECT_NEAR(n.length(), 1.0f, 1e-6f);
  }
}

TEST_F(BumpNormal, InvalidPerturbationWarnsOnceAndLeavesTheNormal) {
  rc.normal = Vector(0.0f, 0.6f, 0.8f);
  const struct {
    Point3 perturbation;
    float worldScale;
    std::string warning;
  } cases[] = {
      {Point3(nan, 0.0f, 0.0f), 1.0f, "Texture \"bumps\" returned an invalid bump normal (XYZ nan, 0, 0).\n"},
      {Point3(0.0f, 0.0f, -std::numeric_limits<float>::infinity()), 1.0f,
       "Texture \"bumps\" returned an invalid bump normal (XYZ 0, 0, -inf).\n"},
      // Finite in the texture's frame, beyond float in the world's.
      {Point3(0.0f, 10.0f, 0.0f), 1e38f, "Invalid bump normal from texture \"bumps\"\n"},
  };
  // In the third case, -10 times 1e38 overflows float to -inf only after the first check.
  // Normalising then gives NaN, so the second warning is the one logged.
  for (const auto& c : cases) {
    core.getLog()->clear();
    texture.perturbation = c.perturbation;
    sc.scale = c.worldScale;
    // The fallback normalises the shading normal, and (0, 0.6, 0.8) is already unit length, so it
    // comes back unchanged.
    expectNear(computeBumpNormal(rc, &texture, 1.0f), rc.normal);
    EXPECT_EQ(core.getLog()->warnings(), std::vector<std::string>{c.warning});
    EXPECT_EQ(core.getLog()->warningLevels(), (std::vector<std::pair<int, int>>{{4, 10000}}));
  }
  // Without a renderer there is no log to tell; the normal is still left alone.
  rc.renderer = nullptr;
  expectNear(computeBumpNormal(rc, &texture, 1.0f), rc.normal);
}

}  // namespace
}  // namespace KUtils
