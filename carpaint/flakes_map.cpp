#include "carpaint/flakes_map.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "carpaint/flake_random.h"
#include "carpaint/flake_scatter.h"
#include "runtime/processors.h"

namespace KUtils {

namespace {

// Texels per cell side: a cell holds the flakes of 4 × 4 texels on average.
constexpr int texelsPerCell = 4;

// Holds the read lock of a thread's slot while the tree is shared by several threads.
class TreeReadGuard {
 public:
  TreeReadGuard(FlakeTree& tree, int slot) : tree_(tree), slot_(slot), held_(tree.locking() && tree.lockRead(slot)) {}
  TreeReadGuard(const TreeReadGuard&) = delete;
  TreeReadGuard& operator=(const TreeReadGuard&) = delete;
  ~TreeReadGuard() {
    if (held_)
      tree_.unlockRead(slot_);
  }

 private:
  FlakeTree& tree_;
  const int slot_;
  const bool held_;
};

// The orientation bin of a flake: two more steps of the generator from the flake's seed pick a cell of the 6 × 6
// orientation grid.
int flakeBin(uint32_t seed) {
  uint32_t state = seed;
  const int i = std::min(static_cast<int>(6.0 * nextUniform(state)), 5);
  const int j = std::min(static_cast<int>(6.0 * nextUniform(state)), 5);
  return j + 6 * i;
}

float& channel(AColor& color, int index) {
  switch (index) {
    case 0:
      return color.r;
    case 1:
      return color.g;
    case 2:
      return color.b;
    default:
      return color.a;
  }
}

}  // namespace

bool FlakesMap::init(float flakeSize, const FlakeDistribution& distribution, ThreadManager* threadManager,
                     int mapSize, int filtering, uint32_t seed) {
  release();
  flakeSize_ = flakeSize;
  cells_ = std::max(0, mapSize / texelsPerCell);
  mapSize_ = texelsPerCell * cells_;
  binCount_ = filtering != filteringSimple ? flakeOrientationBins : 0;
  bool built = false;
  try {
    built = cells_ > 0 && build(distribution, threadManager, seed);
  } catch (const std::bad_alloc&) {
  } catch (const char*) {
    // The tree's stores throw their out-of-memory text.
  }
  // The tree's blocks go back on the threads that built it.
  tree_.free(threadManager, getNumProcessors());
  if (!built)
    release();
  return built;
}

bool FlakesMap::build(const FlakeDistribution& distribution, ThreadManager* threadManager, uint32_t seed) {
  const int mapCount = binCount_ == 0 ? 1 : binCount_ / binsPerMap + 1;
  for (int m = 0; m < mapCount; ++m) {
    auto map = std::make_unique<MapBuffer>();
    if (!map->setSize(mapSize_, mapSize_))
      return false;
    mapView_.push_back(map.get());
    maps_.push_back(std::move(map));
  }
  orientationTable_ = makeFlakeOrientationTable();
  for (int k = 0; k < flakeOrientationBins; ++k)
    binDirections_[k] = flakeOrientationDirection(orientationTable_[static_cast<size_t>(k)]);

  // Scattered and built without the tree's locks, on threads that each write records and nodes of their own; then
  // shared by the fill's threads under their read locks.
  const int threadCount = getNumProcessors();
  if (!tree_.prepare(1, true) || !scatterFlakes(tree_, distribution, cells_, seed, threadManager, threadCount))
    return false;
  tree_.build(threadManager, threadCount);
  buildMemory_ = tree_.memoryUsed();
  if (!tree_.prepare(threadCount, false))
    return false;

  jobFailed_.store(false);
  if (!run(threadManager, mapSize_ / rowsPerJob, threadCount, 0, 1) || jobFailed_.load())
    return false;
  for (const auto& map : maps_)
    map->prepareLevels();
  return true;
}

void FlakesMap::processJob(int job, ThreadData*, int threadIndex, int) {
  // The slot indexes the tree's lock: an index outside it would read unguarded.
  if (threadIndex < 0 || threadIndex >= tree_.lockSlots()) {
    jobFailed_.store(true);
    return;
  }
  const float size = static_cast<float>(mapSize_);
  try {
    // No writer runs during the fill: one read lock covers the job's queries.
    TreeReadGuard guard(tree_, threadIndex);
    for (int y = rowsPerJob * job; y < rowsPerJob * (job + 1); ++y) {
      for (int x = 0; x < mapSize_; ++x) {
        const float q[3] = {static_cast<float>(x) / size, static_cast<float>(y) / size, 0.0f};
        const FlakeHit hit = tree_.nearest(q);
        if (hit.record)
          writeTexel(x, y, *hit.record, hit.distanceSquared);
      }
    }
  } catch (const std::bad_alloc&) {
    // A very deep tree's query stack could not be had: the build fails rather than the worker thread.
    jobFailed_.store(true);
  }
}

void FlakesMap::writeTexel(int x, int y, const FlakeRecord& flake, float distanceSquared) {
  const int bin = flakeBin(flake.seed);
  // Distance in flake sizes; with no size no texel lies inside a flake.
  const bool covered =
      flakeSize_ > 0.0f && static_cast<float>(cells_) * std::sqrt(distanceSquared) / flakeSize_ < 0.5f;
  if (binCount_ == 0) {
    const Vector& normal = binDirections_[bin];
    maps_[0]->setTexel(x, y, AColor(0.5f * normal.x + 0.5f, 0.5f * normal.y + 0.5f, normal.z, covered ? 1.0f : 0.0f));
    return;
  }
  if (!covered)
    return;
  MapBuffer& binMap = *maps_[static_cast<size_t>(bin / binsPerMap)];
  AColor bins = binMap.getTexel(x, y);
  channel(bins, bin % binsPerMap) = 1.0f;
  binMap.setTexel(x, y, bins);
  maps_.back()->setTexel(x, y, AColor(1.0f, 1.0f, 1.0f, 1.0f));
}

uint64_t FlakesMap::mapMemory() const {
  uint64_t bytes = 0;
  for (const auto& map : maps_)
    bytes += static_cast<uint64_t>(map->memUsage());
  return bytes;
}

void FlakesMap::release() {
  mapView_.clear();
  maps_.clear();
  buildMemory_ = 0;
}

}  // namespace KUtils
