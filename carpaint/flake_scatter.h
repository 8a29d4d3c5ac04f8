// Scatters the flakes of a map over the unit square, each stored in nine tiled copies so the pattern wraps.
#pragma once

#include <kelocore.h>

#include <cstdint>

#include "carpaint/flake_distribution.h"
#include "carpaint/flake_tree.h"

// cells × cells cells, each with a Poisson count of flakes, inserted through the given lock slot. False for a slot
// outside the tree's lock. May throw as FlakeTree::insert does.
bool scatterFlakes(FlakeTree& tree, const FlakeDistribution& distribution, int cells, uint32_t seed, int slot);

// The same flakes in the same order, generated row by row on up to threadCount threads of the manager into a tree
// with no records yet. False when the tree holds records or the rows could not all be run. May throw std::bad_alloc
// or the store's out-of-memory text.
bool scatterFlakes(FlakeTree& tree, const FlakeDistribution& distribution, int cells, uint32_t seed,
                   KUtils::ThreadManager* manager, int threadCount);
