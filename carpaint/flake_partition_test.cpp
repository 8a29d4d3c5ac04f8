/*
 * Checks that partitionInParallel writes each task's items in exactly the order partitionItems
 * leaves them in place, with the same count not above the split and the same box for each side,
 * across sizes around the piece length, several splits and one to eight threads.
 */
#include "carpaint/flake_partition.h"

#include <kelocore.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "carpaint/limited_thread_manager.h"

namespace {

// Items over records of their own, positions drawn by `position`.
struct Items {
  // Sized before any item is made, so the record addresses the items keep do not move while items
  // grows.
  std::vector<FlakeRecord> records;
  std::vector<FlakeBuildItem> items;

  template <class Position>
  Items(int count, Position position) : records(static_cast<size_t>(count)) {
    for (FlakeRecord& record : records) {
      position(record.pos);
      items.push_back({{record.pos[0], record.pos[1], record.pos[2]}, &record});
    }
  }
};

void expectSameBox(const FlakeBox& a, const FlakeBox& b) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.min[i], b.min[i]);
    EXPECT_EQ(a.max[i], b.max[i]);
  }
}

TEST(FlakePartition, PiecesSideBySideLeaveTheOrderOfTheInPlaceRule) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> grid(0, 3);
  const auto scattered = [&](float* pos) { pos[0] = unit(random), pos[1] = unit(random), pos[2] = 0.0f; };
  // Many items on the split itself, and runs of items on one side longer than a piece.
  const auto onAGrid = [&](float* pos) { pos[0] = grid(random) / 2.0f, pos[1] = unit(random), pos[2] = 0.0f; };
  // The counter is shared by every case built with this generator, so positions keep rising across
  // cases and wrap every 70000 items.
  const auto sorted = [&](float* pos) {
    static int n = 0;
    pos[0] = (n++ % 70000) / 70000.0f, pos[1] = 0.5f, pos[2] = 0.0f;
  };
  std::vector<Items> cases;
  // 16384 and 16385 fill exactly one piece or spill one item into a second; the larger counts span
  // several pieces.
  for (const int count : {1, 2, 7, 16384, 16385, 70000, 120001}) {
    cases.emplace_back(count, scattered);
    cases.emplace_back(count, onAGrid);
    cases.emplace_back(count, sorted);
  }
  // -1 puts every item above the split and 2 puts none above it, so one side is left empty.
  for (const float split : {0.5f, -1.0f, 2.0f, 0.999f}) {
    for (const int threads : {1, 2, 8}) {
      std::vector<PartitionTask> tasks;
      std::vector<std::vector<FlakeBuildItem>> outs;
      for (const Items& c : cases)
        outs.emplace_back(c.items.size());
      for (size_t i = 0; i < cases.size(); ++i)
        tasks.push_back({cases[i].items.data(), outs[i].data(), static_cast<int>(cases[i].items.size()),
                         static_cast<int>(i % 2), split, 0, {}});
      KUtils::LimitedThreadManager manager(threads);
      // With one thread no manager is passed, so the jobs run in the calling thread.
      ASSERT_TRUE(partitionInParallel(tasks, threads == 1 ? nullptr : &manager, threads));
      for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<FlakeBuildItem> inPlace = cases[i].items;
        const int count = static_cast<int>(inPlace.size());
        const int notAbove = partitionItems(inPlace.data(), count, tasks[i].axis, split);
        ASSERT_EQ(tasks[i].notAbove, notAbove) << "case " << i << ", split " << split << ", " << threads << " threads";
        // Records are compared rather than positions, because positions on the grid repeat.
        for (int j = 0; j < count; ++j)
          ASSERT_EQ(outs[i][static_cast<size_t>(j)].record, inPlace[static_cast<size_t>(j)].record)
              << "case " << i << ", item " << j << ", split " << split << ", " << threads << " threads";
        // itemBox needs at least one item, so the box of an empty side is not checked.
        if (notAbove > 0)
          expectSameBox(tasks[i].sideBox[0], itemBox(inPlace.data(), notAbove));
        if (notAbove < count)
          expectSameBox(tasks[i].sideBox[1], itemBox(inPlace.data() + notAbove, count - notAbove));
      }
    }
  }
}

}  // namespace
