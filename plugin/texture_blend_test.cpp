/*
 * Checks the blends case by case against a constant texture: colour rows over a parameter colour,
 * plain and unit float rows, and the rule that a missing texture or shade context leaves the
 * parameter unchanged.
 */
#include "plugin/texture_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/test_texmap.h"

namespace {

// Serves as a texture answer that blendFloat passes through and blendUnitFloat turns into 0.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(TextureBlend, ColourRows) {
  // Negative colour case: channels -1, 0.5, 2 become 0, 0.5, 2 and alpha 3 becomes 1, so at amount
  // 0.5 the result is 0.2 + 0, 0.2 + 0.25, 0.2 + 1. With a negative alpha, alpha becomes 0, so 0.4
  // + 0.2 = 0.6.
  const struct {
    const char* what;
    bool textured;
    AColor texture;
    float amount;
    Color parameter;
    KUtils::Color expected;
  } cases[] = {
      {"no texture", false, {}, 1.0f, {0.3f, 0.4f, 0.5f}, {0.3f, 0.4f, 0.5f}},
      {"half alpha in full", true, {0.2f, 0.2f, 0.2f, 0.5f}, 1.0f, {0.3f, 0.4f, 0.5f}, {0.35f, 0.4f, 0.45f}},
      {"opaque at half", true, {0.2f, 0.6f, 1.0f, 1.0f}, 0.5f, {0.4f, 0.4f, 0.4f}, {0.3f, 0.5f, 0.7f}},
      {"negative colour, alpha above 1", true, {-1.0f, 0.5f, 2.0f, 3.0f}, 0.5f, {0.4f, 0.4f, 0.4f}, {0.2f, 0.45f, 1.2f}},
      {"negative alpha", true, {0.2f, 0.2f, 0.2f, -1.0f}, 1.0f, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}},
  };
  ShadeContext sc;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConstantTexmap texture;
    texture.color = c.texture;
    const KUtils::Color blended = blendColor(c.parameter, c.textured ? &texture : nullptr, c.amount, &sc);
    EXPECT_NEAR(blended.r, c.expected.r, 1e-6f);
    EXPECT_NEAR(blended.g, c.expected.g, 1e-6f);
    EXPECT_NEAR(blended.b, c.expected.b, 1e-6f);
  }
}

// Plain float rows take the blend as it comes; strength and glossiness rows stay within [0, 1].
TEST(TextureBlend, FloatRows) {
  // Below 0: 0.5 × 0.5 + (-2) × 0.5 = -0.75 plain, which is 0 as a unit value. Above 1: 0.05 × 0 +
  // 3 = 3 plain, which is 1 as a unit value.
  const struct {
    const char* what;
    bool textured;
    float mono;
    float amount;
    float parameter;
    float plain;
    float unit;
  } cases[] = {
      {"no texture", false, 0.0f, 1.0f, 0.6f, 0.6f, 0.6f},
      {"half", true, 0.2f, 0.5f, 0.6f, 0.4f, 0.4f},
      {"texture above 1", true, 3.0f, 1.0f, 0.05f, 3.0f, 1.0f},
      {"texture below 0", true, -2.0f, 0.5f, 0.5f, -0.75f, 0.0f},
      {"texture NaN", true, nan, 1.0f, 0.5f, nan, 0.0f},
  };
  ShadeContext sc;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConstantTexmap texture;
    texture.color = AColor(c.mono, c.mono, c.mono, 1.0f);
    Texmap* row = c.textured ? &texture : nullptr;
    const float plain = blendFloat(c.parameter, row, c.amount, &sc);
    // A NaN never equals itself, so the NaN case is checked with isnan rather than EXPECT_NEAR.
    if (std::isnan(c.plain))
      EXPECT_TRUE(std::isnan(plain));
    else
      EXPECT_NEAR(plain, c.plain, 1e-6f);
    EXPECT_NEAR(blendUnitFloat(c.parameter, row, c.amount, &sc), c.unit, 1e-6f);
  }
}

// Without a host shade context a texture cannot be evaluated: the parameter stands.
TEST(TextureBlend, NoShadeContextGivesTheParameter) {
  ConstantTexmap texture;
  texture.color = AColor(1.0f, 1.0f, 1.0f, 1.0f);
  // Exact equality holds because no arithmetic touches the parameter on this path.
  EXPECT_EQ(blendColor(Color(0.1f, 0.2f, 0.3f), &texture, 1.0f, nullptr), KUtils::Color(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(blendFloat(0.25f, &texture, 1.0f, nullptr), 0.25f);
}

}  // namespace
