/*
 * Tests FlakesMap builds through their public accessors. They check that level 0 of every map
 * comes out the same on any thread count and after a rebuild, and that the requested size is cut
 * to a multiple of four. They also check the map and mip-level counts of each filtering, what
 * flake-free builds hold, and that each texel holds the nearest flake a brute-force search finds
 * among the scattered flakes. Helpers run init from a Build record with a plain or given
 * ThreadManager and read level 0 back texel by texel. Failed builds are forced by size, by a
 * refused allocation and by a stray thread index, and each must leave no maps.
 */
#include "carpaint/flakes_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "carpaint/flake_scatter.h"
#include "carpaint/limited_thread_manager.h"
#include "runtime/processors.h"
#include "runtime/test_allocation_hooks.h"

namespace KUtils {

// Lets gtest print colours in the failure messages of the texel checks below.
std::ostream& operator<<(std::ostream& out, const AColor& c) {
  return out << '(' << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

namespace {

constexpr int simple = FlakesMap::filteringSimple;
constexpr int directional = FlakesMap::filteringDirectional;

// Hands the loop a thread index beyond every slot the processor count gives.
class StrayIndexManager : public ThreadManager {
 public:
  // Runs the whole job loop once on the calling thread with getNumProcessors() as its thread
  // index, and returns 1 without looking at what the loop did, so a failed init must come from the
  // map's own check of that index.
  int runMultiThreaded(int, MultiThreaded* object, int64_t userValue, int value) override {
    ThreadData data;
    data.userValue = userValue;
    int jobs = 0;
    object->threadLoop(&data, &jobs, getNumProcessors(), value);
    return 1;
  }
};

// The arguments of one init call; density goes through makeFlakeDistribution.
struct Build {
  float flakeSize;
  float density;
  int mapSize;
  int filtering;
  uint32_t seed;
};

bool build(FlakesMap& map, const Build& b, ThreadManager& manager) {
  return map.init(b.flakeSize, makeFlakeDistribution(b.density), &manager, b.mapSize, b.filtering, b.seed);
}

// Each call builds with a fresh default ThreadManager.
bool build(FlakesMap& map, const Build& b) {
  ThreadManager manager;
  return build(map, b, manager);
}

// Level 0 of every map, texel by texel.
std::vector<AColor> levelZero(const FlakesMap& map) {
  // Maps are appended in mapCount order, so comparing two results compares the map count, their
  // order and every texel at once.
  std::vector<AColor> texels;
  for (int m = 0; m < map.mapCount(); ++m) {
    MipMapBmpFloatBuf& buffer = *map.maps()[m];
    for (int y = 0; y < buffer.height(); ++y)
      for (int x = 0; x < buffer.width(); ++x)
        texels.push_back(buffer.getTexel(x, y));
  }
  return texels;
}

// A colour as an 8-bit map stores it.
AColor stored(const AColor& color) {
  // Round-trips the colour through one 8-bit texel, so expected values carry the same quantisation
  // as the maps and == comparisons hold.
  RGB32Bmp texel;
  texel.setColor(color);
  return texel.getColor();
}

AColor simpleTexel(int bin, bool covered) {
  const Vector n = flakeOrientationDirection(makeFlakeOrientationTable()[static_cast<size_t>(bin)]);
  // Normal x and y go from [-1, 1] to [0, 1], z stays as is, and alpha is the coverage flag: a
  // normal (0, 0, 1) gives (0.5, 0.5, 1, a) before quantising.
  return stored(AColor(0.5f * n.x + 0.5f, 0.5f * n.y + 0.5f, n.z, covered ? 1.0f : 0.0f));
}

float channelValue(const AColor& c, int index) {
  const float values[4] = {c.r, c.g, c.b, c.a};
  // Index 0 to 3 picks r, g, b, a; directional maps keep one bin per channel.
  return values[index];
}

// One map object is reused throughout, so each init must fully replace the previous build. A build
// with seed 32 differs from the reference, and rebuilding with seed 31 brings the reference back
// exactly.
TEST(FlakesMap, SameMapsOnAnyThreadCountAndOnRebuild) {
  for (const int filtering : {simple, directional}) {
    const Build b{0.8f, 2.0f, 128, filtering, 31};
    FlakesMap map;
    LimitedThreadManager one(1);
    ASSERT_TRUE(build(map, b, one));
    const std::vector<AColor> reference = levelZero(map);
    for (const int threads : {2, 8}) {
      LimitedThreadManager manager(threads);
      ASSERT_TRUE(build(map, b, manager));
      EXPECT_TRUE(levelZero(map) == reference) << threads << " threads, filtering " << filtering;
    }
    // A build with another seed in between leaves nothing behind.
    ASSERT_TRUE(build(map, {0.8f, 2.0f, 128, filtering, 32}));
    EXPECT_FALSE(levelZero(map) == reference);
    ASSERT_TRUE(build(map, b));
    EXPECT_TRUE(levelZero(map) == reference) << "rebuild, filtering " << filtering;
  }
}

TEST(FlakesMap, MapSizeIsCutToAMultipleOfFour) {
  const struct {
    int requested, size, cells;
  } cases[] = {{1023, 1020, 255}, {32, 32, 8}, {7, 4, 1}};
  for (const auto& c : cases) {
    FlakesMap map;
    ASSERT_TRUE(build(map, {1.0f, 1e-6f, c.requested, simple, 1})) << c.requested;
    EXPECT_EQ(map.mapSize(), c.size);
    EXPECT_EQ(map.cellsPerSide(), c.cells);
    EXPECT_EQ(map.maps()[0]->width(), c.size);
    EXPECT_EQ(map.maps()[0]->height(), c.size);
  }
}

TEST(FlakesMap, MapsOfEachFilteringWithTheirMipLevels) {
  const struct {
    int filtering, bins, maps;
  } cases[] = {{simple, 0, 1}, {directional, 36, 10}};
  for (const auto& c : cases) {
    FlakesMap map;
    ASSERT_TRUE(build(map, {1.0f, 1.0f, 64, c.filtering, 5}));
    EXPECT_EQ(map.binCount(), c.bins);
    ASSERT_EQ(map.mapCount(), c.maps);
    ASSERT_NE(map.orientationTable(), nullptr);
    EXPECT_EQ((*map.orientationTable())[7].a, makeFlakeOrientationTable()[7].a);
    for (int m = 0; m < c.maps; ++m)
      EXPECT_EQ(map.maps()[m]->numLevels(), 7) << "64 to 1 texels";
    // Only level 0 is made before the first lookup needs more.
    EXPECT_EQ(map.mapMemory(), uint64_t(c.maps) * 64 * 64 * 4);
    EXPECT_GT(map.buildMemory(), 0u);
  }
}

TEST(FlakesMap, NoFlakesLeaveEveryMapZero) {
  // Both densities scatter no flake, so all channels stay 0 and the tree reports no memory.
  for (const float density : {1e-6f, 0.0f})
    for (const int filtering : {simple, directional}) {
      FlakesMap map;
      ASSERT_TRUE(build(map, {1.0f, density, 64, filtering, 9}));
      const std::vector<AColor> texels = levelZero(map);
      EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](const AColor& c) { return c == AColor(0, 0, 0, 0); }))
          << "density " << density << ", filtering " << filtering;
      EXPECT_EQ(map.buildMemory(), 0u);
    }
}

TEST(FlakesMap, SimpleFilteringWritesTheNearestNormalInsideAndOutsideFlakes) {
  for (const float flakeSize : {1.0f, 0.0f}) {
    FlakesMap map;
    ASSERT_TRUE(build(map, {flakeSize, 1.0f, 64, simple, 3}));
    std::vector<AColor> normals;
    for (int bin = 0; bin < flakeOrientationBins; ++bin)
      normals.push_back(simpleTexel(bin, false));
    int inside = 0, outside = 0;
    // Texels outside flakes still carry the nearest flake's normal; only alpha tells coverage, so
    // RGB must match some bin's normal either way.
    for (AColor texel : levelZero(map)) {
      (texel.a == 1.0f ? inside : outside)++;
      ASSERT_TRUE(texel.a == 0.0f || texel.a == 1.0f) << texel;
      texel.a = 0.0f;
      EXPECT_NE(std::find(normals.begin(), normals.end(), texel), normals.end()) << texel;
    }
    EXPECT_GT(outside, 0);
    // Flake size 0: no texel lies inside a flake.
    if (flakeSize > 0.0f)
      EXPECT_GT(inside, 0);
    else
      EXPECT_EQ(inside, 0);
  }
}

TEST(FlakesMap, DirectionalFilteringSetsOneBinPerCoveredTexel) {
  for (const float flakeSize : {1.0f, 0.0f}) {
    FlakesMap map;
    ASSERT_TRUE(build(map, {flakeSize, 1.0f, 64, directional, 3}));
    // 36 / 4 = 9 bin maps, so maps()[9] is the coverage map.
    const int bins = map.binCount() / FlakesMap::binsPerMap;
    int covered = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        int set = 0;
        for (int m = 0; m < bins; ++m)
          for (int c = 0; c < 4; ++c) {
            const float value = channelValue(map.maps()[m]->getTexel(x, y), c);
            ASSERT_TRUE(value == 0.0f || value == 1.0f) << value;
            set += value == 1.0f;
          }
        ASSERT_LE(set, 1) << x << ", " << y;
        const AColor coverage = map.maps()[bins]->getTexel(x, y);
        EXPECT_EQ(coverage, set ? AColor(1, 1, 1, 1) : AColor(0, 0, 0, 0)) << x << ", " << y;
        covered += set;
      }
    if (flakeSize > 0.0f)
      EXPECT_GT(covered, 0);
    else
      EXPECT_EQ(covered, 0);
  }
}

TEST(FlakesMap, TexelsHoldTheBruteForceNearestFlake) {
  const int size = 64, cells = 16;
  const float flakeSize = 1.5f;
  FlakeTree flakes;
  // Scatters as a 64-texel map with 16 cells would, with the same density and seed 77, so these
  // records are the flakes both maps below are expected to hold.
  ASSERT_TRUE(scatterFlakes(flakes, makeFlakeDistribution(2.0f), cells, 77, 0));
  std::vector<FlakeRecord> records;
  // The records lie in a linked list of blocks, each with `used` filled elements.
  for (const auto* block = flakes.records().firstBlock(); block; block = block->next)
    records.insert(records.end(), block->elements, block->elements + block->used);
  ASSERT_FALSE(records.empty());

  FlakesMap simpleMap, directionalMap;
  ASSERT_TRUE(build(simpleMap, {flakeSize, 2.0f, size, simple, 77}));
  ASSERT_TRUE(build(directionalMap, {flakeSize, 2.0f, size, directional, 77}));
  for (int y = 0; y < size; y += 3)
    for (int x = 0; x < size; x += 5) {
      // Texel (x, y) is queried at (x / size, y / size); only every fifth column and third row are
      // checked to keep the search short.
      const float qx = static_cast<float>(x) / size, qy = static_cast<float>(y) / size;
      const FlakeRecord* nearest = nullptr;
      float best = 1e18f;
      for (const FlakeRecord& r : records) {
        const float d = (r.pos[0] - qx) * (r.pos[0] - qx) + (r.pos[1] - qy) * (r.pos[1] - qy);
        if (d < best)
          best = d, nearest = &r;
      }
      // Two steps of one recurrence from the flake's seed. Each result is scaled to 0 to 5 by 6 s
      // / 2^32, clamped at 5, and combined as j + 6 i into one of 36 bins; s1 = 2^31 gives i = 3.
      const uint32_t s1 = nearest->seed * 1217u + 179424671u, s2 = s1 * 1217u + 179424671u;
      const int i = std::min(static_cast<int>(6.0 * s1 / 4294967296.0), 5);
      const int j = std::min(static_cast<int>(6.0 * s2 / 4294967296.0), 5);
      const int bin = j + 6 * i;
      // Covered when the distance in cell units is under half the flake size: with 16 cells and
      // size 1.5, sqrt(best) must be below 0.75 / 16, about 0.047.
      const bool covered = cells * std::sqrt(best) / flakeSize < 0.5f;
      EXPECT_EQ(simpleMap.maps()[0]->getTexel(x, y), simpleTexel(bin, covered)) << x << ", " << y;
      // Only bin 4 m + c of a covered texel is 1: bin 22 sets map 5, channel 2.
      for (int m = 0; m < 9; ++m)
        for (int c = 0; c < 4; ++c)
          EXPECT_EQ(channelValue(directionalMap.maps()[m]->getTexel(x, y), c),
                    covered && 4 * m + c == bin ? 1.0f : 0.0f)
              << x << ", " << y << " bin " << 4 * m + c;
    }
}

TEST(FlakesMap, FailedBuildsLeaveNoMaps) {
  FlakesMap map;
  // Starts from a good build, so each failure must also drop maps that already existed.
  ASSERT_TRUE(build(map, {1.0f, 1.0f, 32, directional, 1}));
  // Too small for one cell, and too large for the maps.
  for (const int mapSize : {3, 0, -8, 16388}) {
    EXPECT_FALSE(build(map, {1.0f, 1.0f, mapSize, simple, 1})) << mapSize;
    EXPECT_EQ(map.maps(), nullptr);
    EXPECT_EQ(map.mapCount(), 0);
    EXPECT_EQ(map.orientationTable(), nullptr);
  }
  // The tree's first block of records cannot be had.
  testAllocation::refusedBytes = 20000 * sizeof(FlakeRecord);
  // The result is stored and the hook reset before any expectation, so a failing check cannot
  // leave allocations refused for later tests.
  const bool builtWithoutMemory = build(map, {1.0f, 1.0f, 32, directional, 1});
  testAllocation::refusedBytes = 0;
  EXPECT_FALSE(builtWithoutMemory);
  EXPECT_EQ(map.maps(), nullptr);
  EXPECT_EQ(map.mapMemory(), 0u);
  // A thread index beyond the tree's lock.
  StrayIndexManager stray;
  EXPECT_FALSE(build(map, {1.0f, 1.0f, 32, directional, 1}, stray));
  EXPECT_EQ(map.maps(), nullptr);
  // The map builds again afterwards.
  EXPECT_TRUE(build(map, {1.0f, 1.0f, 32, directional, 1}));
  EXPECT_EQ(map.mapCount(), 10);
}

}  // namespace
}  // namespace KUtils
