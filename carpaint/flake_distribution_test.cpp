/*
 * Checks makeFlakeDistribution against a cumulative Poisson sum, and its floor on small or
 * negative densities.
 */
#include "carpaint/flake_distribution.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(FlakeDistribution, CumulativePoissonOfTheDensity) {
  const FlakeDistribution d = makeFlakeDistribution(2.0f);
  EXPECT_EQ(d.density, 2.0f);
  double sum = 0.0;
  // The reference builds each Poisson term from the one before, multiplying by 2/k, starting from
  // e^-2.
  double term = std::exp(-2.0);
  for (int k = 0; k < 10; ++k) {
    if (k > 0)
      term *= 2.0 / k;
    sum += term;
    EXPECT_NEAR(d.poisson[k], sum, 1e-12) << k;
  }
  EXPECT_EQ(d.poisson[10], 1.0);
}

TEST(FlakeDistribution, SmallDensitiesUseTheLeastMean) {
  for (float density : {0.0f, 0.01f, -1.0f}) {
    const FlakeDistribution d = makeFlakeDistribution(density);
    EXPECT_EQ(d.density, density);
    // The table uses the floored mean 0.05 while density keeps the value given. Entry 0 is the
    // chance of no flakes at that mean, and entry 1 adds 0.05 times it.
    EXPECT_NEAR(d.poisson[0], 0.951229424500714, 1e-12);
    EXPECT_NEAR(d.poisson[1], std::exp(-0.05) * 1.05, 1e-12);
    EXPECT_EQ(d.poisson[10], 1.0);
  }
}

}  // namespace
