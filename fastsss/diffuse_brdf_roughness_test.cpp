/*
 * Checks the rough diffuse lobe's eval against its formula over a table of cosines, roughnesses,
 * weightings, densities and flags. It then checks the one-shot colour, the sides and the opaque
 * forward trace, and that FastSSSBSDF lights a point only under simple shading. Each case builds a
 * unit direction at the given cosine to a +z normal and uses a light of 2. So red expects 2 × 0.5
 * × the case value and blue expects 2 × 2 × it.
 */
#include "fastsss/diffuse_brdf_roughness.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fastsss/fast_sss_bsdf.h"

namespace {

using KUtils::Color;
using KUtils::Vector;

// light (dir . n)^(1 - r) (2 - r) / 2 times the colour, weighed against a lobe density of 2c when asked.
TEST(DiffuseBRDFRoughness, EvalAsTheRoughnessLobe) {
  // The weighted rows expect v d²/(d² + (2c)²). At c 0.5 the lobe density is 1, so a light density
  // of 3 gives 0.5 × 9/10; at c 0 and density 0 the result is 0.
  const struct {
    float cosine, roughness;
    int weighting;
    float density;
    int flags;
    float expected;
  } cases[] = {
      {1.0f, 0.0f, 0, 1.0f, 1, 1.0f},
      {0.5f, 0.0f, 0, 1.0f, 1, 0.5f},
      {0.5f, 0.25f, 0, 1.0f, 1, std::pow(0.5f, 0.75f) * 0.875f},
      {0.25f, 0.999f, 0, 1.0f, 1, std::pow(0.25f, 0.001f) * 0.5005f},
      {-0.5f, 0.25f, 0, 1.0f, 1, 0.0f},
      {0.5f, 0.25f, 0, 1.0f, 2, 0.0f},  // a specular-only evaluation
      {0.5f, 0.0f, 1, 1.0f, 1, 0.5f * 1.0f / (1.0f + 1.0f)},
      {0.5f, 0.0f, 1, 3.0f, 1, 0.5f * 9.0f / (1.0f + 9.0f)},
      {0.0f, 0.0f, 1, 0.0f, 1, 0.0f},
  };
  KUtils::KeloContext rc;
  rc.normal = Vector(0.0f, 0.0f, 1.0f);
  for (const auto& c : cases) {
    DiffuseBRDF_roughness brdf(Color(0.5f, 1.0f, 2.0f), c.weighting, c.roughness, 0);
    // The sine comes from the cosine's square, so the negative-cosine row points below the surface
    // at the same tilt.
    const float s = std::sqrt(std::max(0.0f, 1.0f - c.cosine * c.cosine));
    Color light(2.0f), origLight(2.0f);
    const Color result = brdf.eval(rc, Vector(s, 0.0f, c.cosine), light, origLight, c.density, c.flags);
    EXPECT_NEAR(result.r, 2.0f * 0.5f * c.expected, 1e-5f) << c.cosine << " " << c.roughness;
    EXPECT_NEAR(result.b, 2.0f * 2.0f * c.expected, 1e-5f);
    EXPECT_EQ(light, Color(0.0f));
    EXPECT_EQ(origLight, Color(0.0f));
  }
}

TEST(DiffuseBRDFRoughness, AnswersItsColourOnceAndOnlyItsFrontUnlessDoubleSided) {
  DiffuseBRDF_roughness brdf(Color(0.5f, 0.25f, 1.0f), 0, 0.1f, 0);
  Color mult(2.0f);
  // Colour (0.5, 0.25, 1) times a mult of 2.
  EXPECT_EQ(brdf.getDiffuseColor(mult), Color(1.0f, 0.5f, 2.0f));
  EXPECT_EQ(mult, Color(0.0f));
  mult = Color(1.0f);
  EXPECT_EQ(brdf.getLightMult(mult), Color(0.5f, 0.25f, 1.0f));
  EXPECT_EQ(brdf.getBRDF(KUtils::BSDF_FRONT), &brdf);
  EXPECT_EQ(brdf.getBRDF(KUtils::BSDF_BACK), nullptr);
  brdf.doubleSided = 1;
  EXPECT_EQ(brdf.getBRDF(KUtils::BSDF_BACK), &brdf);
  KUtils::KeloContext rc;
  EXPECT_EQ(brdf.getTransparency(rc), Color(0.0f));
  int id = 0;
  EXPECT_EQ(brdf.getNewContext(rc, id, 1), nullptr);
  // Without a renderer there is no diffuse illumination; without allowDiffuse none is asked for.
  rc.resultColor = Color(5.0f);
  brdf.traceForward(rc, 0);
  EXPECT_EQ(rc.resultColor, Color(0.0f));
  EXPECT_EQ(rc.resultOpacity, Color(1.0f));
}

TEST(FastSSSBSDF, EvalLightsOnlyTheSimpleWay) {
  FastSSSBSDF bsdf;
  bsdf.diffuseColor = Color(1.0f);
  bsdf.doubleSided = 1;
  KUtils::KeloContext rc;
  rc.normal = Vector(0.0f, 0.0f, 1.0f);
  for (int simple : {0, 1}) {
    bsdf.simpleShading = simple;
    Color light(1.0f), origLight(1.0f);
    const Color result = bsdf.eval(rc, Vector(0.0f, 0.0f, 1.0f), light, origLight, 1.0f, 1);
    EXPECT_EQ(result, simple ? Color(1.0f) : Color(0.0f));
    EXPECT_EQ(light, simple ? Color(0.0f) : Color(1.0f)) << "the light is used up only when lit";
  }
  // FastSSSBSDF shows no back side even with doubleSided set, because it overrides getBRDF.
  EXPECT_EQ(bsdf.getBRDF(KUtils::BSDF_BACK), nullptr);
}

}  // namespace
