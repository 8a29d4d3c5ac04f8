#include "carpaint/flake_scatter.h"

#include <utility>
#include <vector>

#include "carpaint/flake_random.h"
#include "runtime/multi_threaded_for.h"

namespace {

constexpr int copiesPerFlake = 9;

// Calls flake(x, y, seed) for every flake of the cell row cy, in order.
template <class Flake>
void forEachFlakeOfRow(const FlakeDistribution& distribution, int cells, uint32_t seed, int cy, Flake flake) {
  const float cellCount = static_cast<float>(cells);
  for (int cx = 0; cx < cells; ++cx) {
    uint32_t state = cellSeed(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), seed);
    const int count = poissonCount(distribution, state);
    for (int f = 0; f < count; ++f) {
      const float x = static_cast<float>(cx + nextUniform(state)) / cellCount;
      const float y = static_cast<float>(cy + nextUniform(state)) / cellCount;
      nextState(state);
      flake(x, y, state);
    }
  }
}

// The nine tiled copies of a flake, i = -1, 0, 1 outer and j = -1, 0, 1 inner.
template <class Copy>
void forEachCopy(float x, float y, uint32_t flakeSeed, Copy copy) {
  FlakeRecord record{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, flakeSeed};
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      record.pos[0] = x + static_cast<float>(i);
      record.pos[1] = y + static_cast<float>(j);
      copy(record);
    }
  }
}

// One job per cell row: with value 0 it counts the row's flakes, with value 1 it writes the row's records where the
// counts of the rows before it end.
class RowScatter : public KUtils::MultiThreadedFor {
 public:
  static constexpr int countRows = 0;
  static constexpr int writeRows = 1;

  RowScatter(const FlakeDistribution& distribution, int cells, uint32_t seed)
      : distribution_(distribution), cells_(cells), seed_(seed), rowFlakes_(static_cast<size_t>(cells), 0) {}

  // The first record of each row, and the count of all; false when the total does not fit the store's count.
  bool placeRows(int64_t& total) {
    total = 0;
    rowFirst_.resize(rowFlakes_.size());
    for (size_t row = 0; row < rowFlakes_.size(); ++row) {
      rowFirst_[row] = total;
      total += int64_t(copiesPerFlake) * rowFlakes_[row];
      if (total > 0x7fffffff)
        return false;
    }
    return true;
  }

  void setBlocks(std::vector<FlakeRecord*> blocks) { blocks_ = std::move(blocks); }

 protected:
  void processJob(int row, KUtils::ThreadData*, int, int value) override {
    if (value == countRows) {
      int flakes = 0;
      forEachFlakeOfRow(distribution_, cells_, seed_, row, [&flakes](float, float, uint32_t) { ++flakes; });
      rowFlakes_[static_cast<size_t>(row)] = flakes;
      return;
    }
    int64_t index = rowFirst_[static_cast<size_t>(row)];
    forEachFlakeOfRow(distribution_, cells_, seed_, row, [&](float x, float y, uint32_t flakeSeed) {
      forEachCopy(x, y, flakeSeed, [&](const FlakeRecord& record) {
        blocks_[static_cast<size_t>(index / FlakeTree::blockCapacity)][index % FlakeTree::blockCapacity] = record;
        ++index;
      });
    });
  }

 private:
  const FlakeDistribution& distribution_;
  const int cells_;
  const uint32_t seed_;
  std::vector<int> rowFlakes_;
  std::vector<int64_t> rowFirst_;
  std::vector<FlakeRecord*> blocks_;
};

}  // namespace

bool scatterFlakes(FlakeTree& tree, const FlakeDistribution& distribution, int cells, uint32_t seed, int slot) {
  bool inserted = true;
  for (int cy = 0; cy < cells && inserted; ++cy) {
    forEachFlakeOfRow(distribution, cells, seed, cy, [&](float x, float y, uint32_t flakeSeed) {
      forEachCopy(x, y, flakeSeed, [&](const FlakeRecord& record) { inserted = inserted && tree.insert(slot, record); });
    });
  }
  return inserted;
}

bool scatterFlakes(FlakeTree& tree, const FlakeDistribution& distribution, int cells, uint32_t seed,
                   KUtils::ThreadManager* manager, int threadCount) {
  if (tree.recordCount() != 0)
    return false;
  if (cells <= 0)
    return true;
  RowScatter rows(distribution, cells, seed);
  int64_t total = 0;
  if (!rows.run(manager, cells, threadCount, 0, RowScatter::countRows) || !rows.placeRows(total))
    return false;
  if (total == 0)
    return true;
  rows.setBlocks(tree.appendRecords(static_cast<int>(total)));
  return rows.run(manager, cells, threadCount, 0, RowScatter::writeRows);
}
