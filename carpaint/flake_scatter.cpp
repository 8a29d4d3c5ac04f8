#include "carpaint/flake_scatter.h"

#include "carpaint/flake_random.h"

bool scatterFlakes(FlakeTree& tree, const FlakeDistribution& distribution, int cells, uint32_t seed, int slot) {
  const float cellCount = static_cast<float>(cells);
  for (int cy = 0; cy < cells; ++cy) {
    for (int cx = 0; cx < cells; ++cx) {
      uint32_t state = cellSeed(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), seed);
      const int count = poissonCount(distribution, state);
      for (int f = 0; f < count; ++f) {
        const float x = static_cast<float>(cx + nextUniform(state)) / cellCount;
        const float y = static_cast<float>(cy + nextUniform(state)) / cellCount;
        nextState(state);
        FlakeRecord record{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, state};
        for (int i = -1; i <= 1; ++i) {
          for (int j = -1; j <= 1; ++j) {
            record.pos[0] = x + static_cast<float>(i);
            record.pos[1] = y + static_cast<float>(j);
            if (!tree.insert(slot, record))
              return false;
          }
        }
      }
    }
  }
  return true;
}
