#include "plugin/mis_weight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KUtils {
namespace {

// The light sample's weight is lightSampleValue / b; the lobe sample's, by the same heuristic, b^2 / (b^2 + p^2).
TEST(MultipleImportanceWeights, LightAndLobeWeightsSumToOne) {
  const struct { float b, p; } cases[] = {{1.0f, 1.0f},  {2.0f, 0.5f},   {0.001f, 40.0f}, {40.0f, 0.001f},
                                          {1.0f, 1e18f}, {1e18f, 1.0f},  {3.0f, 0.0f},    {1e-20f, 1e-20f}};
  for (const auto& c : cases) {
    const double lightWeight = double(lightSampleValue(c.b, c.p)) / c.b;
    const double lobeWeight = double(c.b) * c.b / (double(c.b) * c.b + double(c.p) * c.p);
    EXPECT_NEAR(lightWeight + lobeWeight, 1.0, 1e-6) << c.b << " " << c.p;
  }
}

TEST(MultipleImportanceWeights, BothDensitiesZeroGiveZero) {
  EXPECT_EQ(lightSampleValue(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(lightSampleValue(0.0f, 1.0f), 0.0f);
  EXPECT_FALSE(std::isnan(lightSampleValue(0.0f, 0.0f)));
  // A lobe among several: its own value may be non-zero where its share of the sampling density is 0.
  EXPECT_EQ(lightSampleValue(5.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(lightSampleValue(5.0f, 0.0f, 2.0f), 5.0f);
}

}  // namespace
}  // namespace KUtils
