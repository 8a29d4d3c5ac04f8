/*
 * Tests for the lobe-colour rules: the radius exponent per bias, how a texture is blended and the
 * exponent applied, how the deep and back lobes are filtered, and which contexts are shaded in
 * full.
 */
#include "fastsss/lobe_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/test_texmap.h"

namespace {

using KUtils::Color;

// A quiet NaN, for the cases of channels that are not finite.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Each channel is compared on its own within the tolerance.
void expectColor(const Color& actual, const Color& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

TEST(FastSSSLobes, BiasGivesTheRadiusExponent) {
  const struct { float bias, exponent; } cases[] = {
      {0.0f, 1.0f}, {1.0f, 2.0f}, {-1.0f, 0.5f}, {3.0f, 4.0f}, {-3.0f, 0.25f}, {0.5f, 1.5f}, {-0.5f, 1.0f / 1.5f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(radiusExponent(c.bias), c.exponent) << c.bias;
}

// colour = c (1 - a m) + rgb m with rgb at least 0 and a within [0, 1], then each channel to the power k; a
// channel that is negative or not finite counts as 0.
TEST(FastSSSLobes, LobeColourBlendsTheTextureThenRaisesToTheExponent) {
  // The case with negative channels and alpha above 1, traced: alpha 3 is clamped to 1 and m =
  // 0.5, so the colour keeps 0.4 * 0.5 = 0.2; the red texture channel -1 counts as 0, so red is
  // 0.2, green 0.2 + 0.5 * 0.5 = 0.45 and blue 0.2 + 2 * 0.5 = 1.2. In the NaN case the NaN alpha
  // and red channel both count as 0, giving 0.4 and 0.4 + 0.5 = 0.9.
  const struct {
    const char* what;
    bool textured;
    AColor texture;
    float m, k;
    Color c;
    Color expected;
  } cases[] = {
      {"no texture", false, {}, 1.0f, 1.0f, {0.3f, 0.4f, 0.5f}, {0.3f, 0.4f, 0.5f}},
      {"opaque texture in full replaces the colour", true, {0.2f, 0.6f, 1.0f, 1.0f}, 1.0f, 1.0f, {0.9f, 0.9f, 0.9f},
       {0.2f, 0.6f, 1.0f}},
      {"negative channels and alpha above 1", true, {-1.0f, 0.5f, 2.0f, 3.0f}, 0.5f, 1.0f, {0.4f, 0.4f, 0.4f},
       {0.2f, 0.45f, 1.2f}},
      {"alpha 0 adds the colour", true, {0.2f, 0.2f, 0.2f, 0.0f}, 1.0f, 1.0f, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}},
      {"multiplier 0 leaves the colour", true, {0.9f, 0.9f, 0.9f, 1.0f}, 0.0f, 1.0f, {0.4f, 0.5f, 0.6f},
       {0.4f, 0.5f, 0.6f}},
      {"squared", false, {}, 1.0f, 2.0f, {0.5f, 0.25f, 2.0f}, {0.25f, 0.0625f, 4.0f}},
      {"negative and NaN colours raised to a fraction", false, {}, 1.0f, 0.5f, {-0.25f, nan, 0.25f},
       {0.0f, 0.0f, 0.5f}},
      {"NaN texture channels", true, {nan, 0.5f, 0.5f, nan}, 1.0f, 1.0f, {0.4f, 0.4f, 0.4f}, {0.4f, 0.9f, 0.9f}},
  };
  // A host shade context, without which a texture would not be evaluated.
  ShadeContext sc;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConstantTexmap texture;
    texture.color = c.texture;
    expectColor(lobeColor(c.c, c.textured ? &texture : nullptr, c.m, c.k, &sc), c.expected);
  }
  // Without a host shade context (a child context carries none) the texture is not evaluated.
  ConstantTexmap texture;
  texture.color = AColor(0.0f, 0.0f, 0.0f, 1.0f);
  expectColor(lobeColor(Color(0.3f, 0.4f, 0.5f), &texture, 1.0f, 1.0f, nullptr), Color(0.3f, 0.4f, 0.5f));
}

TEST(FastSSSLobes, DeepTakesWhatShallowLeavesAndBackWhatBothLeave) {
  FastSSSParams p;
  p.shallowColor = Color(0.5f, 1.0f, 0.0f);
  p.deepColor = Color(0.5f, 0.5f, 2.0f);
  p.backColor = Color(1.0f, 1.0f, 1.0f);
  // Without a shade context no texture is evaluated, so the colours go in as set. The deep lobe is
  // (0.5, 0.5, 2) * (0.5, 0, 1) = (0.25, 0, 2); the back lobe is 1 * (0.5, 0, 1) * (0.5, 0.5, 0) =
  // (0.25, 0, 0), the blue 2 of the deep colour leaving nothing.
  const LobeColors lobes = lobeColors(p, nullptr);
  expectColor(lobes.shallow, Color(0.5f, 1.0f, 0.0f));
  expectColor(lobes.deep, Color(0.25f, 0.0f, 2.0f));
  // The back lobe's filter uses the deep colour before the shallow one filtered it.
  expectColor(lobes.back, Color(0.25f, 0.0f, 0.0f));
}

TEST(FastSSSLobes, OnlyCameraPointsOutsideBouncesShadeInFull) {
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer(core, 1);
  const struct { int flags, diffuseDepth, forced, simple; } cases[] = {
      {KUtils::RC_CAMERA, 0, 0, 0},
      {0, 0, 0, 1},
      {KUtils::RC_CAMERA | KUtils::RC_AFTER_DIFFUSE, 0, 0, 1},
      {KUtils::RC_CAMERA | KUtils::RC_LIGHT_ONLY, 0, 0, 1},
      {KUtils::RC_CAMERA | KUtils::RC_GLOSSY, 0, 0, 1},
      {KUtils::RC_CAMERA | 0x40000, 0, 0, 1},
      {KUtils::RC_CAMERA, 1, 0, 1},
      {KUtils::RC_CAMERA, 0, 1, 1},
      {KUtils::RC_CAMERA | KUtils::RC_REFLECTION | KUtils::RC_NO_SPECULAR, 0, 0, 0},
  };
  for (const auto& c : cases) {
    KUtils::KeloContext rc;
    rc.renderer = &renderer;
    rc.flags = c.flags;
    rc.diffuseDepth = c.diffuseDepth;
    // The forced setting lives in the core that the renderer reads, so it is set again for each
    // case.
    core.settings().forceSimpleShading = c.forced;
    EXPECT_EQ(simpleShadingFlag(rc), c.simple) << std::hex << c.flags << " " << c.diffuseDepth << " " << c.forced;
  }
}

}  // namespace
