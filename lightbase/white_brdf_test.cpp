/*
 * Checks WhiteBRDF::eval. The diffuse result is the light times the cosine between normal and
 * direction, and it is zero for specular-only or below-surface light; light and origLight come
 * back zeroed in every case. With a renderer that asks for light weighting, the cosine is weighed
 * against the light's sampling density.
 */
#include "lightbase/white_brdf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KUtils {
namespace {

TEST(WhiteBRDF, ReflectsTheCosineOfDiffuseLightAndTakesTheLight) {
  KeloContext rc;
  rc.normal = Vector(0.0f, 0.0f, 1.0f);
  WhiteBRDF white;
  const struct {
    const char* what;
    Vector dir;
    int flags;
    float expected;
  } cases[] = {
      {"head-on", Vector(0.0f, 0.0f, 1.0f), EVAL_DIFFUSE, 2.0f},
      {"at 60 degrees", Vector(0.8660254f, 0.0f, 0.5f), EVAL_DIFFUSE | EVAL_SPECULAR, 1.0f},
      {"specular only", Vector(0.0f, 0.0f, 1.0f), EVAL_SPECULAR, 0.0f},
      {"below the surface", Vector(0.0f, 0.0f, -1.0f), EVAL_DIFFUSE, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Color light(2.0f), orig(2.0f);
    // Without a renderer no weighting applies, so head-on gives 1 × 2 = 2 and 60 degrees gives 0.5
    // × 2 = 1.
    EXPECT_NEAR(white.eval(rc, c.dir, light, orig, 1e18f, c.flags).g, c.expected, 1e-6f);
    EXPECT_EQ(light, Color(0.0f));
    EXPECT_EQ(orig, Color(0.0f));
  }
}

TEST(WhiteBRDF, WeighsLightSamplesWhereTheRendererAsks) {
  KeloCore core;
  core.settings().lightWeighting = 1;
  KeloRenderer renderer(core, 1);
  KeloContext rc;
  rc.renderer = &renderer;
  rc.normal = Vector(0.0f, 0.0f, 1.0f);
  WhiteBRDF white;
  Color light(1.0f), orig(1.0f);
  // c w^2 / ((2c)^2 + w^2) with c = 1 and w = 2: 0.5.
  EXPECT_NEAR(white.eval(rc, Vector(0.0f, 0.0f, 1.0f), light, orig, 2.0f, EVAL_DIFFUSE).r, 0.5f, 1e-6f);
  // Both 0: no light, not 0/0.
  light = orig = Color(1.0f);
  // A direction perpendicular to the normal gives c = 0, and a density of 0 makes the denominator
  // 0, so the zero branch is taken.
  const Color none = white.eval(rc, Vector(1.0f, 0.0f, 0.0f), light, orig, 0.0f, EVAL_DIFFUSE);
  EXPECT_EQ(none, Color(0.0f));
}

}  // namespace
}  // namespace KUtils
