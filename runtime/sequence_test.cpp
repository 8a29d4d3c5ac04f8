/*
 * Exercises Sequence through its calls and its block chain: the order of hand-out, when blocks
 * open, what freeing and taking blocks destroy, the capacity floor, failing allocations and
 * constructors, and locked calls from every core. Counted keeps static tallies that the fixture
 * zeroes before each test, so every count is per test. The tests written with TEST instead of the
 * fixture use other element types.
 */
#include "runtime/sequence.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

// An allocation too large for any machine must answer null here, as it does outside the sanitizers.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Tallies in statics because Sequence builds and destroys whole blocks of elements at a time, not
// one element per hand-out.
struct Counted {
  Counted() { ++built; }
  ~Counted() { ++destroyed; }
  static inline int built = 0;
  static inline int destroyed = 0;
};

class SequenceTest : public testing::Test {
 protected:
  void SetUp() override { Counted::built = Counted::destroyed = 0; }
};

// Walks the next links from the first block; 0 for an empty sequence.
int blockCount(const KUtils::Sequence<Counted>& sequence) {
  int blocks = 0;
  for (auto* block = sequence.firstBlock(); block; block = block->next)
    ++blocks;
  return blocks;
}

TEST_F(SequenceTest, HandsOutElementsInOrderAndStartsABlockWhenFull) {
  KUtils::Sequence<Counted> sequence(10);
  std::vector<Counted*> elements;
  for (int i = 0; i < 11; ++i)
    elements.push_back(sequence.newElement());
  EXPECT_EQ(sequence.count(), 11);
  // Capacity 10 and eleven calls: the first block is full at ten, and the eleventh opens a second
  // block.
  ASSERT_EQ(blockCount(sequence), 2);
  const auto* first = sequence.firstBlock();
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(elements[i], &first->elements[i]);
  EXPECT_EQ(elements[10], &first->next->elements[0]);
  EXPECT_EQ(first->next->prev, first);
  EXPECT_EQ(first->used, 10);
  EXPECT_EQ(first->next->used, 1);
  // Every element of a block is built with it.
  EXPECT_EQ(Counted::built, 20);
}

TEST_F(SequenceTest, FreeingDestroysEveryElementOfEveryBlockAndKeepsTheCapacity) {
  KUtils::Sequence<Counted> sequence(4);
  for (int i = 0; i < 5; ++i)
    sequence.newElement();
  sequence.freeAll();
  // Five elements at capacity 4 made two blocks, so eight elements are destroyed, handed out or
  // not.
  EXPECT_EQ(Counted::destroyed, 8);
  EXPECT_EQ(sequence.count(), 0);
  EXPECT_EQ(sequence.firstBlock(), nullptr);
  EXPECT_EQ(sequence.blockCapacity(), 4);
  sequence.newElementLocked();
  sequence.freeAllLocked();
  // The locked pair builds one more block of four and destroys it: 8 + 4 = 12.
  EXPECT_EQ(Counted::destroyed, 12);
}

TEST_F(SequenceTest, RunsOfElementsStayInOneBlockAndFollowTheSingleOnes) {
  KUtils::Sequence<Counted> sequence(10);
  Counted* single = sequence.newElement();
  int taken = 0;
  Counted* run = sequence.newElements(25, taken);
  // newElements takes its first element through newElement, then 8 more, the rest of the block (10
  // - 2), so 9 in all.
  EXPECT_EQ(run, single + 1);
  EXPECT_EQ(taken, 9);
  run = sequence.newElements(25, taken);
  // The first block is full, so this call opens a second block and takes all 10 of its elements.
  EXPECT_EQ(taken, 10);
  EXPECT_EQ(run, &sequence.firstBlock()->next->elements[0]);
  // With the second block full too, even a count of 1 opens a third block.
  sequence.newElements(1, taken);
  EXPECT_EQ(taken, 1);
  // 1 + 9 + 10 + 1 = 21; the third block has one element used, so the next single one is its
  // element 1.
  EXPECT_EQ(sequence.count(), 21);
  EXPECT_EQ(sequence.newElement(), &sequence.firstBlock()->next->next->elements[1]);
}

TEST_F(SequenceTest, WholeRunsComeFromOneBlockAndAnOversizeRunGetsABlockOfItsOwn) {
  KUtils::Sequence<Counted> sequence(10);
  Counted* single = sequence.newElement();
  // Counts below 1 answer null before any block is looked at.
  EXPECT_EQ(sequence.newRun(0), nullptr);
  EXPECT_EQ(sequence.newRun(-3), nullptr);
  // Fits behind the single one.
  EXPECT_EQ(sequence.newRun(6), single + 1);
  // Three left: a run of four starts a new block of the usual capacity.
  Counted* run = sequence.newRun(4);
  EXPECT_EQ(run, &sequence.firstBlock()->next->elements[0]);
  // The first block keeps 7 used: a run never spans two blocks.
  EXPECT_EQ(sequence.firstBlock()->used, 7);
  // Longer than a block: a block of exactly its length.
  run = sequence.newRun(25);
  // The current block (the second, 6 left) lacks room for 25, so a block of max(10, 25) = 25
  // follows it.
  const auto* oversize = sequence.firstBlock()->next->next;
  ASSERT_NE(oversize, nullptr);
  EXPECT_EQ(run, &oversize->elements[0]);
  EXPECT_EQ(oversize->capacity, 25);
  EXPECT_EQ(oversize->used, 25);
  // 1 + 6 + 4 + 25 = 36.
  EXPECT_EQ(sequence.count(), 36);
  EXPECT_EQ(sequence.countLocked(), 36);
  // Afterwards single elements go on in order in a fresh block.
  Counted* after = sequence.newElement();
  ASSERT_NE(oversize->next, nullptr);
  // Only blocks from the current one on are searched, so the 6 free elements of the second block
  // stay unused and a block of 10 opens.
  EXPECT_EQ(after, &oversize->next->elements[0]);
  int blocks = 0, elements = 0;
  sequence.forEachBlockLocked([&](const KUtils::Sequence<Counted>::Block& block) {
    ++blocks;
    elements += block.capacity;
  });
  EXPECT_EQ(blocks, 4);
  // Capacities 10 + 10 + 25 + 10 = 55 over four blocks.
  EXPECT_EQ(elements, 55);
}

TEST_F(SequenceTest, TakenBlocksLeaveTheSequenceEmptyAndGoWithTheirOwner) {
  KUtils::Sequence<Counted> sequence(4);
  for (int i = 0; i < 9; ++i)
    sequence.newElement();
  const auto* first = sequence.firstBlock();
  {
    auto blocks = sequence.takeBlocksLocked();
    // Nine elements at capacity 4 leave blocks with 4, 4 and 1 used.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].get(), first);
    EXPECT_EQ(sequence.count(), 0);
    EXPECT_EQ(sequence.firstBlock(), nullptr);
    EXPECT_EQ(Counted::destroyed, 0);
    // Releasing one taken block destroys its four elements; the sequence no longer links it.
    blocks[1].reset();
    EXPECT_EQ(Counted::destroyed, 4);
    // The emptied sequence starts a block of its own, apart from the taken ones.
    sequence.newElement();
  }
  // Leaving the scope frees taken blocks 0 and 2: 4 + 4 + 4 = 12; the new block lives until the
  // sequence is destroyed.
  EXPECT_EQ(Counted::destroyed, 12);
  EXPECT_EQ(sequence.count(), 1);
}

TEST_F(SequenceTest, DestroyingFreesEveryBlock) {
  {
    KUtils::Sequence<Counted> sequence(3);
    for (int i = 0; i < 7; ++i)
      sequence.newElement();
  }
  // Seven elements at capacity 3 need three blocks, and all nine of their elements are destroyed
  // with the sequence.
  EXPECT_EQ(Counted::destroyed, 9);
}

TEST_F(SequenceTest, ACapacityBelowOneIsTakenAsOne) {
  for (int capacity : {0, -5}) {
    KUtils::Sequence<Counted> sequence(capacity);
    EXPECT_EQ(sequence.blockCapacity(), 1);
    Counted* a = sequence.newElement();
    Counted* b = sequence.newElement();
    EXPECT_NE(a, b);
    // At capacity 1 the second element finds the block full and opens another.
    EXPECT_EQ(blockCount(sequence), 2);
  }
}

TEST(Sequence, ABlockWithoutMemoryThrowsTheCString) {
  struct Huge {
    unsigned char bytes[1 << 20];
  };
  // INT_MAX elements of 1 MiB each is more than the allocator grants, so the element array comes
  // back null.
  KUtils::Sequence<Huge> sequence(INT_MAX);
  try {
    sequence.newElement();
    FAIL() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ(text, "[_SequenceBlock] Could not allocate memory");
  }
  // The throw comes while building the block, before it is linked, so nothing is counted or
  // chained.
  EXPECT_EQ(sequence.count(), 0);
  EXPECT_EQ(sequence.firstBlock(), nullptr);
}

// The fifth one built throws.
struct Fragile {
  Fragile() {
    if (++built == 5)
      throw std::runtime_error("fragile");
  }
  static inline int built = 0;
};

TEST(Sequence, AConstructorThatThrowsLeavesTheSequenceAsItWas) {
  KUtils::Sequence<Fragile> sequence(10);
  // Building the first block of 10 constructs Fragile elements one by one and the fifth throws, so
  // the block is never linked.
  EXPECT_THROW(sequence.newElement(), std::runtime_error);
  EXPECT_EQ(sequence.count(), 0);
  EXPECT_EQ(sequence.firstBlock(), nullptr);
  // The counter is now past 5 and never meets it again, so this block builds.
  EXPECT_NE(sequence.newElement(), nullptr);
}

TEST(Sequence, ALockedStormFromAllCoresHandsOutEachElementOnce) {
  KUtils::Sequence<int> sequence(7);
  // hardware_concurrency may answer 0 or 1; at least two threads run.
  const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  constexpr int callsPerThread = 5000;
  std::vector<std::vector<int*>> taken(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < callsPerThread; ++i)
        taken[t].push_back(sequence.newElementLocked());
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  std::set<int*> distinct;
  for (const auto& elements : taken)
    distinct.insert(elements.begin(), elements.end());
  // As many distinct addresses as calls: no element went to two callers.
  EXPECT_EQ(static_cast<int>(distinct.size()), threads * callsPerThread);
  EXPECT_EQ(sequence.count(), threads * callsPerThread);
  int handedOut = 0;
  for (auto* block = sequence.firstBlock(); block; block = block->next) {
    // newElement only moves past a block when it is full, so every block but the last must be.
    if (block->next) {
      EXPECT_EQ(block->used, block->capacity);
    }
    handedOut += block->used;
  }
  EXPECT_EQ(handedOut, threads * callsPerThread);
}

// Runs build their new blocks outside the lock: a block built while another thread made room must not be linked in
// half-used, nor any run overlap another or cross a block.
TEST(Sequence, LockedRunsFromAllCoresNeverOverlap) {
  KUtils::Sequence<int> sequence(16);
  const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
  constexpr int runsPerThread = 3000;
  std::vector<std::vector<std::pair<int*, int>>> taken(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < runsPerThread; ++i) {
        // Lengths cycle through 1 to 9, all below the capacity of 16, so every block has capacity
        // 16 and is shared by several runs.
        const int length = 1 + (i + t) % 9;
        taken[t].push_back({sequence.newRunLocked(length), length});
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  std::map<int*, int*> blocks;  // first element -> end of the used ones
  for (auto* block = sequence.firstBlock(); block; block = block->next)
    blocks[block->elements] = block->elements + block->used;
  std::set<int*> distinct;
  int total = 0;
  for (const auto& runs : taken)
    for (const auto& [run, length] : runs) {
      // The holder is the block with the greatest start not after the run; the run must end within
      // that block's used elements.
      auto holder = blocks.upper_bound(run);
      ASSERT_NE(holder, blocks.begin());
      EXPECT_LE(run + length, std::prev(holder)->second);
      for (int k = 0; k < length; ++k)
        distinct.insert(run + k);
      total += length;
    }
  // Distinct addresses equal to the summed lengths: no two runs overlap.
  EXPECT_EQ(static_cast<int>(distinct.size()), total);
  EXPECT_EQ(sequence.count(), total);
  int handedOut = 0;
  for (auto* block = sequence.firstBlock(); block; block = block->next)
    handedOut += block->used;
  // A block built and then dropped is never linked, so the linked blocks account for exactly the
  // handed-out elements.
  EXPECT_EQ(handedOut, total);
}

}  // namespace
