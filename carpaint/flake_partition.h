// Splitting the flake tree's items at a plane: one part in place, or many large parts at once on many threads
// with the very order the in-place rule leaves, so that a tree built either way is the same.
#pragma once

#include <kelocore.h>

#include <vector>

#include "carpaint/flake_tree_types.h"

// The box of the positions of `count` items (count at least 1).
FlakeBox itemBox(const FlakeBuildItem* items, int count);

// Walking from the front, an item whose coordinate on the axis exceeds the split is swapped with the last unexamined
// one. Answers the count of items not above the split, which then come first.
int partitionItems(FlakeBuildItem* items, int count, int axis, float split);

// One part to split: its items are read from `in` and written to `out` in the order partitionItems would leave them
// in `in`; the count not above the split and the box of each side (when not empty) come back.
struct PartitionTask {
  const FlakeBuildItem* in;
  FlakeBuildItem* out;
  int count;
  int axis;
  float split;
  int notAbove = 0;
  FlakeBox sideBox[2];  // items not above the split, items above it
};

// Splits every task on up to threadCount threads of the manager (in the calling thread without one). False when
// memory for the bookkeeping runs out or the threads could not run every piece.
bool partitionInParallel(std::vector<PartitionTask>& tasks, KUtils::ThreadManager* manager, int threadCount);
