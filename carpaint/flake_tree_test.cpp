/*
 * Checks the flake tree against a linear scan and against itself. Nearest-flake queries must give
 * the same squared distance as a scan with z weighted by four. Builds on several threads must
 * give, node for node, the same tree, depth and memory count as a serial build. Other tests cover
 * scattering (nine tiled copies, the same records in order on any thread count, dependence on the
 * seed), trees of fewer than two records, a deep chain of coincident flakes, memory counted in
 * whole blocks, and the slot checks of the lock.
 */
#include "carpaint/flake_tree.h"

#include <kelocore.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "carpaint/flake_distribution.h"
#include "carpaint/flake_scatter.h"
#include "carpaint/limited_thread_manager.h"

namespace {

// Position (x, y, 0), normal +z, radius 0. The seed is what tells records apart when two trees are
// compared.
FlakeRecord recordAt(float x, float y, uint32_t seed) { return {{x, y, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, seed}; }

// The same metric as nearest: dx² + dy² + 4 dz². A query at z = 0.1 against a record at z = 0 adds
// 4 × 0.01 = 0.04 to the planar distance.
float bruteForceDistance(const std::vector<FlakeRecord>& records, const float q[3]) {
  float best = 1e18f;
  for (const FlakeRecord& r : records) {
    const float dx = r.pos[0] - q[0], dy = r.pos[1] - q[1], dz = r.pos[2] - q[2];
    best = std::min(best, dx * dx + dy * dy + 4.0f * dz * dz);
  }
  return best;
}

TEST(FlakeTree, NearestAgreesWithBruteForce) {
  // A fixed seed draws the same 3000 records and 2000 queries on every run, with coordinates in
  // [-1, 2).
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 2.0f);
  FlakeTree tree;
  std::vector<FlakeRecord> records;
  for (int i = 0; i < 3000; ++i) {
    records.push_back(recordAt(unit(random), unit(random), static_cast<uint32_t>(i)));
    ASSERT_TRUE(tree.insert(0, records.back()));
  }
  tree.build();
  ASSERT_NE(tree.root(), nullptr);
  for (int i = 0; i < 2000; ++i) {
    // Every third query is lifted off the records' plane, so the weighted z term counts.
    const float q[3] = {unit(random), unit(random), i % 3 == 0 ? 0.1f : 0.0f};
    const FlakeHit hit = tree.nearest(q);
    ASSERT_NE(hit.record, nullptr);
    // Compared exactly, so the tree must reach the same float as the scan for its nearest record.
    EXPECT_EQ(hit.distanceSquared, bruteForceDistance(records, q));
  }
}

// Node by node: the same boxes, splits and flags, and leaves holding records of the same seed and position.
void expectSameTree(const FlakeTreeNode* a, const FlakeTreeNode* b) {
  // Both null or both set. An ASSERT failure here leaves only this call, not the test.
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a)
    return;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(a->boxMin[i], b->boxMin[i]);
    ASSERT_EQ(a->boxMax[i], b->boxMax[i]);
  }
  ASSERT_EQ(a->flags, b->flags);
  ASSERT_EQ(a->split, b->split);
  const int recordFlag[2] = {FlakeTreeNode::child0IsRecord, FlakeTreeNode::child1IsRecord};
  for (int c = 0; c < 2; ++c) {
    // A set flag means the union holds a record. Each tree has its own store, so record contents
    // are compared instead of pointers.
    if (a->flags & recordFlag[c]) {
      ASSERT_EQ(a->child[c].record->seed, b->child[c].record->seed);
      ASSERT_EQ(a->child[c].record->pos[0], b->child[c].record->pos[0]);
      ASSERT_EQ(a->child[c].record->pos[1], b->child[c].record->pos[1]);
    } else {
      // Recursion as deep as the tree, which reaches thousands of levels in the chain case.
      expectSameTree(a->child[c].node, b->child[c].node);
    }
  }
}

TEST(FlakeTree, BuildingOnManyThreadsGivesTheSameTree) {
  // Scattered flakes, and a deep chain of coincident ones among them.
  std::vector<FlakeRecord> chain;
  // 3000 records at one point, which midpoint splits cannot separate.
  for (int i = 0; i < 3000; ++i)
    chain.push_back(recordAt(0.25f, 0.25f, static_cast<uint32_t>(i)));
  for (const int threads : {2, 8}) {
    for (const bool withChain : {false, true}) {
      FlakeTree serial, parallel;
      for (FlakeTree* tree : {&serial, &parallel}) {
        // Both trees get the same scatter arguments, filled on one thread, so they hold the same
        // records in the same order.
        ASSERT_TRUE(scatterFlakes(*tree, makeFlakeDistribution(4.0f), 48, 5, 0));
        // Without the chain this loops over an empty temporary, whose life the range-for extends.
        for (const FlakeRecord& record : withChain ? chain : std::vector<FlakeRecord>{})
          ASSERT_TRUE(tree->insert(0, record));
      }
      serial.build();
      KUtils::LimitedThreadManager manager(threads);
      parallel.build(&manager, threads);
      expectSameTree(serial.root(), parallel.root());
      EXPECT_EQ(serial.maxDepth(), parallel.maxDepth()) << threads << " threads";
      // Equal memory means the parallel build took no more node blocks than the serial one.
      EXPECT_EQ(serial.memoryUsed(), parallel.memoryUsed());
      parallel.free(&manager, threads);
      EXPECT_EQ(parallel.memoryUsed(), 0u);
      EXPECT_EQ(parallel.root(), nullptr);
    }
  }
}

TEST(FlakeTree, ManyRecordsSplitInPiecesSideBySideGiveTheSameTree) {
  FlakeTree serial, parallel;
  for (FlakeTree* tree : {&serial, &parallel}) {
    ASSERT_TRUE(scatterFlakes(*tree, makeFlakeDistribution(4.0f), 160, 9, 0));
    for (int i = 0; i < 500; ++i)
      ASSERT_TRUE(tree->insert(0, recordAt(0.75f, 0.25f, static_cast<uint32_t>(i))));
  }
  // Asserts more than 1 << 19 = 524288 records, so the top levels of the build hold many records
  // each.
  ASSERT_GT(serial.recordCount(), 1 << 19);
  serial.build();
  // The parallel tree is built again for 8 threads over the same records. The test expects the
  // result to match a single serial build, memory included.
  for (const int threads : {2, 8}) {
    KUtils::LimitedThreadManager manager(threads);
    parallel.build(&manager, threads);
    expectSameTree(serial.root(), parallel.root());
    EXPECT_EQ(serial.maxDepth(), parallel.maxDepth()) << threads << " threads";
    EXPECT_EQ(serial.memoryUsed(), parallel.memoryUsed());
  }
}

TEST(FlakeTree, FewerThanTwoRecordsLeaveTheTreeEmpty) {
  FlakeTree tree;
  const float q[3] = {0.5f, 0.5f, 0.0f};
  // No records: no root, and a query finds nothing.
  tree.build();
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_EQ(tree.nearest(q).record, nullptr);
  ASSERT_TRUE(tree.insert(0, recordAt(0.5f, 0.5f, 1)));
  // One record still gives no root, since a node has two children.
  tree.build();
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_EQ(tree.nearest(q).record, nullptr);
}

TEST(FlakeTree, CoincidentFlakesMakeADeepChainThatQueriesStillWalk) {
  FlakeTree tree;
  const int count = 1000;
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(tree.insert(0, recordAt(0.25f, 0.25f, static_cast<uint32_t>(i))));
  ASSERT_TRUE(tree.insert(0, recordAt(0.75f, 0.75f, 5000)));
  tree.build();
  // 1000 coincident records plus one elsewhere; the test expects at least 999 levels.
  EXPECT_GE(tree.maxDepth(), count - 1);
  const float nearFirst[3] = {0.3f, 0.3f, 0.0f};
  const FlakeHit hit = tree.nearest(nearFirst);
  ASSERT_NE(hit.record, nullptr);
  // Only x is checked, because any of the coincident records may win.
  EXPECT_EQ(hit.record->pos[0], 0.25f);
  const float nearLast[3] = {0.7f, 0.8f, 0.0f};
  EXPECT_EQ(tree.nearest(nearLast).record->seed, 5000u);
}

TEST(FlakeTree, ScatteringStoresNineTiledCopiesOfEveryFlake) {
  FlakeTree tree;
  // A density that gives about one flake in the whole 1 × 1 pattern still gives a valid tree of nine copies.
  const FlakeDistribution d = makeFlakeDistribution(4.0f);
  ASSERT_TRUE(scatterFlakes(tree, d, 1, 3, 0));
  ASSERT_GT(tree.recordCount(), 0);
  // Each flake is stored nine times, so the count is a multiple of nine.
  EXPECT_EQ(tree.recordCount() % 9, 0);
  tree.build();
  ASSERT_NE(tree.root(), nullptr);
  // A query just beyond the right edge finds a copy from the neighbouring tile.
  const float beyond[3] = {1.01f, 0.5f, 0.0f};
  const FlakeHit hit = tree.nearest(beyond);
  ASSERT_NE(hit.record, nullptr);
  EXPECT_LT(hit.distanceSquared, 1.0f);
}

TEST(FlakeTree, ScatteringOnManyThreadsStoresTheSameRecordsInOrder) {
  const struct {
    float density;
    int cells;
  } cases[] = {{4.0f, 37}, {0.5f, 64}, {4.0f, 1}, {1e-6f, 16}};
  for (const auto& c : cases) {
    const FlakeDistribution d = makeFlakeDistribution(c.density);
    FlakeTree serial;
    ASSERT_TRUE(scatterFlakes(serial, d, c.cells, 21, 0));
    for (const int threads : {1, 2, 8}) {
      FlakeTree parallel;
      KUtils::LimitedThreadManager manager(threads);
      ASSERT_TRUE(scatterFlakes(parallel, d, c.cells, 21, &manager, threads));
      ASSERT_EQ(parallel.recordCount(), serial.recordCount()) << c.density << ", " << c.cells << " cells";
      EXPECT_EQ(parallel.memoryUsed(), serial.memoryUsed());
      const auto* a = serial.records().firstBlock();
      const auto* b = parallel.records().firstBlock();
      // Walks both record stores block by block in step, comparing fill counts and then each
      // record.
      for (; a && b; a = a->next, b = b->next) {
        ASSERT_EQ(a->used, b->used);
        for (int i = 0; i < a->used; ++i) {
          const FlakeRecord &ra = a->elements[i], &rb = b->elements[i];
          ASSERT_TRUE(ra.pos[0] == rb.pos[0] && ra.pos[1] == rb.pos[1] && ra.pos[2] == rb.pos[2] &&
                      ra.normal[2] == rb.normal[2] && ra.radius == rb.radius && ra.seed == rb.seed)
              << "record " << i << " on " << threads << " threads";
        }
      }
      // Both block lists must end together.
      EXPECT_EQ(a == nullptr, b == nullptr);
      // Only into an empty tree.
      EXPECT_FALSE(parallel.recordCount() > 0 && scatterFlakes(parallel, d, c.cells, 21, &manager, threads));
    }
  }
}

TEST(FlakeTree, SameSeedSameFlakesAndOtherSeedOthers) {
  const FlakeDistribution d = makeFlakeDistribution(2.0f);
  FlakeTree a, b, c;
  ASSERT_TRUE(scatterFlakes(a, d, 16, 42, 0));
  ASSERT_TRUE(scatterFlakes(b, d, 16, 42, 0));
  ASSERT_TRUE(scatterFlakes(c, d, 16, 43, 0));
  a.build();
  b.build();
  c.build();
  EXPECT_EQ(a.recordCount(), b.recordCount());
  int differences = 0;
  for (int i = 0; i < 200; ++i) {
    // i * 37 % 200 spreads the y values over the 200 queries.
    const float q[3] = {i / 200.0f, (i * 37 % 200) / 200.0f, 0.0f};
    const FlakeHit ha = a.nearest(q), hb = b.nearest(q), hc = c.nearest(q);
    ASSERT_NE(ha.record, nullptr);
    EXPECT_EQ(ha.record->seed, hb.record->seed);
    EXPECT_EQ(ha.distanceSquared, hb.distanceSquared);
    differences += hc.record->seed != ha.record->seed;
  }
  // Over half of the 200 queries must land on a flake of another seed.
  EXPECT_GT(differences, 100);
}

TEST(FlakeTree, VanishingDensityScattersNothing) {
  FlakeTree tree;
  ASSERT_TRUE(scatterFlakes(tree, makeFlakeDistribution(1e-6f), 64, 1, 0));
  tree.build();
  EXPECT_EQ(tree.recordCount(), 0);
  const float q[3] = {0.5f, 0.5f, 0.0f};
  EXPECT_EQ(tree.nearest(q).record, nullptr);
}

TEST(FlakeTree, MemoryCountsWholeBlocksInSixtyFourBitsAndFreeReleasesThem) {
  FlakeTree tree;
  EXPECT_EQ(tree.memoryUsed(), 0u);
  for (int i = 0; i < FlakeTree::blockCapacity + 1; ++i)
    ASSERT_TRUE(tree.insert(0, recordAt(i * 1e-4f, 0.0f, 0)));
  // 20001 records need two blocks. Each block counts 32 bytes plus 32 per record of capacity: 2 ×
  // (32 + 640000) = 1280064.
  const uint64_t records = 2 * (32 + 32ull * FlakeTree::blockCapacity);
  EXPECT_EQ(tree.memoryUsed(), records);
  tree.build();
  EXPECT_GT(tree.memoryUsed(), records);
  // Node blocks count 32 + 56 × 20000 = 1120032 bytes each, so what the build added must be whole
  // blocks.
  EXPECT_EQ((tree.memoryUsed() - records) % (32 + 56ull * FlakeTree::blockCapacity), 0u);
  tree.free();
  EXPECT_EQ(tree.memoryUsed(), 0u);
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_EQ(tree.recordCount(), 0);
}

TEST(FlakeTree, LockedInsertChecksItsSlot) {
  FlakeTree tree;
  // Four slots: 0 to 3.
  ASSERT_TRUE(tree.prepare(4, true));
  EXPECT_TRUE(tree.insert(3, recordAt(0.0f, 0.0f, 0)));
  // Slots 4 and -1 lie outside the lock and store nothing, so the count stays 1.
  EXPECT_FALSE(tree.insert(4, recordAt(0.0f, 0.0f, 0)));
  EXPECT_FALSE(tree.insert(-1, recordAt(0.0f, 0.0f, 0)));
  EXPECT_EQ(tree.recordCount(), 1);
  EXPECT_TRUE(tree.lockRead(2));
  EXPECT_TRUE(tree.unlockRead(2));
  EXPECT_FALSE(tree.lockRead(9));
}

}  // namespace
