/*
 * Pins the flake generator's arithmetic: cellSeed's outputs, the step and uniform draws, and how
 * poissonCount reads its table and advances the state.
 */
#include "carpaint/flake_random.h"

#include <gtest/gtest.h>

namespace {

TEST(FlakeRandom, CellSeedGoldenValues) {
  struct Case {
    uint32_t cx, cy, seed, state;
  };
  // Fixed outputs, including the largest coordinates and seed, so any change to cellSeed's
  // arithmetic shows up here.
  const Case cases[] = {{0, 0, 0, 1068213667u},
                        {1, 0, 0, 2202227692u},
                        {0, 1, 0, 242385077u},
                        {5, 7, 12345, 861432464u},
                        {255, 1023, 0xffffffffu, 768695834u},
                        {0xffffffffu, 0xffffffffu, 1, 3970735828u}};
  for (const Case& c : cases)
    EXPECT_EQ(cellSeed(c.cx, c.cy, c.seed), c.state) << c.cx << " " << c.cy << " " << c.seed;
}

TEST(FlakeRandom, GeneratorStepsAndUniforms) {
  uint32_t state = cellSeed(3, 4, 77);
  // nextUniform steps first, so its value is the new state divided by 2^32.
  EXPECT_DOUBLE_EQ(nextUniform(state), 1326094367.0 / 4294967296.0);
  EXPECT_EQ(state, 1326094367u);
  nextState(state);
  EXPECT_EQ(state, 3423533310u);
  EXPECT_DOUBLE_EQ(nextUniform(state), 501185821.0 / 4294967296.0);
}

TEST(FlakeRandom, PoissonCountSkipsTheFirstEntryAsThreshold) {
  FlakeDistribution d = makeFlakeDistribution(1.0f);
  // Each count against the table, for the uniform that the same step draws.
  uint32_t state = 12345u;
  int counts[10] = {};
  for (int i = 0; i < 100000; ++i) {
    // probe takes the same single step that poissonCount takes, so u is the uniform it compares
    // against table entries 1 to 9.
    uint32_t probe = state;
    const double u = nextUniform(probe);
    int expected = 0;
    for (int k = 1; k <= 9; ++k)
      if (d.poisson[k] < u)
        expected = k;
    const int n = poissonCount(d, state);
    ASSERT_EQ(n, expected);
    EXPECT_EQ(state, probe);
    ++counts[n];
  }
  // No cell gets a flake with probability P(0) + P(1).
  EXPECT_NEAR(counts[0] / 100000.0, d.poisson[1], 0.01);
}

TEST(FlakeRandom, NoFlakesAtVanishingDensityButTheStateStillSteps) {
  // 1e-6 is the boundary that the density check still treats as no flakes; the uniform is drawn
  // before that check, so the state steps once either way.
  for (float density : {0.0f, 1e-6f, -3.0f}) {
    const FlakeDistribution d = makeFlakeDistribution(density);
    uint32_t state = 99u;
    uint32_t stepped = 99u;
    nextState(stepped);
    EXPECT_EQ(poissonCount(d, state), 0);
    EXPECT_EQ(state, stepped);
  }
}

}  // namespace
