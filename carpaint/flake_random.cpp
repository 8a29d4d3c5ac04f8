#include "carpaint/flake_random.h"

uint32_t cellSeed(uint32_t cx, uint32_t cy, uint32_t seed) {
  uint32_t a = (cx ^ cy) ^ ((cx << 3) ^ (cy >> 2));
  a = a * 131779u - cy + 3u * seed + 1299689u;
  const uint32_t h = a * 19394489u;
  return h ^ ((seed ^ h) * 2u);
}

int poissonCount(const FlakeDistribution& distribution, uint32_t& state) {
  const double u = nextUniform(state);
  if (distribution.density <= 1e-6f)
    return 0;
  // The table's entry 0 is no threshold: scenes rely on this count as it has always been.
  int count = 0;
  for (int k = 1; k <= 9; ++k)
    if (distribution.poisson[k] < u)
      ++count;
  return count;
}
