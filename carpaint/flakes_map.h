// The flake maps of one material: the procedural flakes baked once per render into mip-mapped 8-bit RGBA textures,
// filled in parallel on the renderer's threads, so that shading needs only filtered texture lookups.
#pragma once

#include <kelocore.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "bitmaps/mip_map_bmp_buf.h"
#include "bitmaps/pixels/pixel_types.h"
#include "carpaint/flake_distribution.h"
#include "carpaint/flake_orientation.h"
#include "carpaint/flake_tree.h"
#include "runtime/multi_threaded_for.h"

namespace KUtils {

class FlakesMap : public MultiThreadedFor {
 public:
  using MapBuffer = MipMapBmpBuf<RGB32Bmp>;

  // The material's flake filtering.
  static constexpr int filteringSimple = 0;
  static constexpr int filteringDirectional = 1;
  static constexpr int rowsPerJob = 4;
  static constexpr int binsPerMap = 4;

  FlakesMap() = default;
  FlakesMap(const FlakesMap&) = delete;
  FlakesMap& operator=(const FlakesMap&) = delete;
  ~FlakesMap() override = default;

  // Builds the maps of mapSize / 4 cells per side (mapSize cut to a multiple of 4) on the manager's threads: one map
  // of flake normals with simple filtering, else nine maps of four orientation bins each and a coverage map. False,
  // leaving no maps, when the size gives no cells or memory, a thread index or the parallel loop fails. Runs in one
  // thread; nothing may read the maps meanwhile.
  bool init(float flakeSize, const FlakeDistribution& distribution, ThreadManager* threadManager, int mapSize,
            int filtering, uint32_t seed);

  // 36 with directional filtering, 0 with simple filtering.
  int binCount() const { return binCount_; }
  // The maps of the last build (bin maps first, then the coverage map), or null when there are none.
  MipMapBmpFloatBuf* const* maps() const { return mapView_.empty() ? nullptr : mapView_.data(); }
  int mapCount() const { return static_cast<int>(mapView_.size()); }
  bool built() const { return !mapView_.empty(); }
  // The orientation of each bin, or null when there are no maps.
  const FlakeOrientationTable* orientationTable() const { return built() ? &orientationTable_ : nullptr; }
  int cellsPerSide() const { return cells_; }
  int mapSize() const { return mapSize_; }
  // Bytes held by every level of every map built so far.
  uint64_t mapMemory() const;
  // Bytes the flake tree held after scattering.
  uint64_t buildMemory() const { return buildMemory_; }

 protected:
  // Fills texel rows 4 job .. 4 job + 3 of every map with the nearest flake of each texel.
  void processJob(int job, ThreadData* threadData, int threadIndex, int value) override;

 private:
  void release();
  bool build(const FlakeDistribution& distribution, ThreadManager* threadManager, uint32_t seed);
  void writeTexel(int x, int y, const FlakeRecord& flake, float distanceSquared);

  int binCount_ = 0;
  int cells_ = 0;
  int mapSize_ = 0;
  std::vector<std::unique_ptr<MapBuffer>> maps_;
  std::vector<MipMapBmpFloatBuf*> mapView_;  // the same maps, as the shading side reads them
  FlakeOrientationTable orientationTable_{};
  Vector binDirections_[flakeOrientationBins];  // tangent-space direction of each table entry
  FlakeTree tree_;
  float flakeSize_ = 0.0f;
  uint64_t buildMemory_ = 0;
  std::atomic<bool> jobFailed_{false};
};

}  // namespace KUtils
