/*
 * Builds a material's flake maps on the renderer's thread manager, turning an out-of-memory
 * failure into a false result plus a log warning. It also reports the maps' memory to the log.
 */
#include "carpaint/material_flake_maps.h"

#include <new>

bool buildMaterialFlakeMaps(KUtils::FlakesMap& maps, float flakeSize, const FlakeDistribution& distribution,
                            int mapSize, int filtering, uint32_t seed, KUtils::KeloRenderer* renderer,
                            const char* materialName) {
  bool built = false;
  // A std::bad_alloc thrown inside init is caught here, so the material falls back to no flakes
  // instead of the exception leaving this function; other exceptions still propagate.
  try {
    built = maps.init(flakeSize, distribution, renderer ? renderer->getThreadManager() : nullptr, mapSize, filtering,
                      seed);
  } catch (const std::bad_alloc&) {
    built = false;
  }
  // Without a renderer there is no log, so the failure shows only in the returned value.
  if (!built && renderer) {
    if (KUtils::KeloLog* log = renderer->getLog())
      log->warning(1, 0, "Flake maps for material \"%s\" could not be built: it renders without flakes\n",
                   materialName);
  }
  return built;
}

void logFlakeMapMemory(const KUtils::FlakesMap& maps, KUtils::KeloRenderer* renderer, const char* materialName) {
  KUtils::KeloLog* log = renderer ? renderer->getLog() : nullptr;
  if (!log)
    return;
  // 64-bit figures: the maps of one material can take more than 4 GiB.
  log->print("Flake maps for material \"%s\" take %llu MB, memory used for building the maps is %llu MB", materialName,
             static_cast<unsigned long long>(maps.mapMemory() >> 20),
             static_cast<unsigned long long>(maps.buildMemory() >> 20));
}
