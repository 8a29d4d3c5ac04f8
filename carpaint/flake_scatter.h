// Scatters the flakes of a map over the unit square, each stored in nine tiled copies so the pattern wraps.
#pragma once

#include <cstdint>

#include "carpaint/flake_distribution.h"
#include "carpaint/flake_tree.h"

// cells × cells cells, each with a Poisson count of flakes, inserted through the given lock slot. False for a slot
// outside the tree's lock. May throw as FlakeTree::insert does.
bool scatterFlakes(FlakeTree& tree, const FlakeDistribution& distribution, int cells, uint32_t seed, int slot);
