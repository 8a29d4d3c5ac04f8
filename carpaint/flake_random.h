// The flake pattern's random numbers: one generator per cell, so that every machine scatters the same flakes.
#pragma once

#include <cstdint>

#include "carpaint/flake_distribution.h"

// The generator's first state for the cell (cx, cy) of the pattern with the given seed.
uint32_t cellSeed(uint32_t cx, uint32_t cy, uint32_t seed);

inline void nextState(uint32_t& state) { state = state * 1217u + 179424671u; }

// A number in [0, 1) from the next state.
inline double nextUniform(uint32_t& state) {
  nextState(state);
  return static_cast<double>(state) * (1.0 / 4294967296.0);
}

// The number of flakes of one cell, 0 to 9.
int poissonCount(const FlakeDistribution& distribution, uint32_t& state);
