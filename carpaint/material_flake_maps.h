// A material's flake maps at the renderer's frame calls: built at a frame's begin, their memory told at its end.
#pragma once

#include <kelocore.h>

#include <cstdint>

#include "carpaint/flake_distribution.h"
#include "carpaint/flakes_map.h"

// Builds the maps on the renderer's threads. False, with one warning to the renderer's log, when they could not be
// built: the maps are then empty and the material shades without flakes.
bool buildMaterialFlakeMaps(KUtils::FlakesMap& maps, float flakeSize, const FlakeDistribution& distribution,
                            int mapSize, int filtering, uint32_t seed, KUtils::KeloRenderer* renderer,
                            const char* materialName);

// Writes the line with the maps' memory and the memory their build used, in MB, to the renderer's log.
void logFlakeMapMemory(const KUtils::FlakesMap& maps, KUtils::KeloRenderer* renderer, const char* materialName);
