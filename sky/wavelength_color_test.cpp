#include "sky/wavelength_color.h"

#include <gtest/gtest.h>

namespace KUtils {
namespace {

TEST(Spectrum, WhiteIsTheSumOfTheColourMatchingTables) {
  // Five times the sums of the published 5 nm tables.
  const XYZ white = whiteXYZ();
  EXPECT_NEAR(white.x, 116.40f, 1e-3f);
  EXPECT_NEAR(white.y, 116.65f, 1e-3f);
  EXPECT_NEAR(white.z, 116.60f, 1e-3f);
  // The primaries have equal-energy white: white maps to grey.
  const Color rgb = xyzToRGB(white);
  EXPECT_NEAR(rgb.r / rgb.g, 1.0f, 0.01f);
  EXPECT_NEAR(rgb.b / rgb.g, 1.0f, 0.01f);
}

TEST(Spectrum, RegularSpectrumReadsLinearlyInsideItsRange) {
  const float values[3] = {1.0f, 3.0f, 7.0f};
  const RegularSpectrum s(400.0f, 600.0f, 3, values);
  const struct {
    float lambda, expected;
  } cases[] = {{399.9f, 0.0f}, {400.0f, 1.0f}, {450.0f, 2.0f}, {500.0f, 3.0f},
               {550.0f, 5.0f}, {599.0f, 6.96f}, {600.0f, 0.0f}, {700.0f, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(s.sample(c.lambda), c.expected, 1e-4f) << c.lambda;
}

}  // namespace
}  // namespace KUtils
