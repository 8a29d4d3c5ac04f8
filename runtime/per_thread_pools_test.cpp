/*
 * Checks the per-thread pool set: empty and out-of-range lookups, the alignment and spacing of the
 * pools, counting elements out across pools, destructors on freeing and re-init, and the block
 * capacity passed down to each pool. Counted tallies destructor calls in a static counter, which
 * the tests reset before counting.
 */
#include "runtime/per_thread_pools.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Counted {
  ~Counted() { ++destroyed; }
  static inline int destroyed = 0;
};

TEST(PerThreadPools, AnEmptySetAnswersNoPool) {
  KUtils::PerThreadPools<Counted> pools;
  pools.freePools();
  EXPECT_EQ(pools.count(), 0);
  EXPECT_EQ(pools.pool(0), nullptr);
  // A negative count builds nothing.
  pools.init(-1);
  EXPECT_EQ(pools.count(), 0);
  EXPECT_EQ(pools.pool(0), nullptr);
}

TEST(PerThreadPools, AnswersNoPoolForAnIndexOutsideTheSet) {
  KUtils::PerThreadPools<Counted> pools;
  pools.init(3);
  ASSERT_EQ(pools.count(), 3);
  for (int index : {-1, 3, 4, 1 << 30})
    EXPECT_EQ(pools.pool(index), nullptr) << index;
  for (int index = 0; index < 3; ++index)
    EXPECT_NE(pools.pool(index), nullptr) << index;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pools.pool(0)) % 128, 0u);
  EXPECT_NE(pools.pool(0), pools.pool(1));
}

TEST(PerThreadPools, EachPoolStartsASpanOfItsOwn) {
  // Every take and give writes the pool's free list: a neighbour's pool nearby would make the render threads wait
  // on each other.
  KUtils::PerThreadPools<Counted> pools;
  pools.init(4);
  for (int index = 0; index < 4; ++index)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pools.pool(index)) % KUtils::alignment, 0u) << index;
  for (int index = 1; index < 4; ++index)
    EXPECT_GE(reinterpret_cast<uintptr_t>(pools.pool(index)) - reinterpret_cast<uintptr_t>(pools.pool(index - 1)),
              KUtils::threadDataSpan)
        << index;
}

TEST(PerThreadPools, CountElementsOutInEveryPool) {
  KUtils::PerThreadPools<Counted> pools;
  EXPECT_EQ(pools.handedOut(), 0) << "no pools";
  pools.init(2);
  std::vector<KUtils::PoolElement<Counted>*> first;
  for (int i = 0; i < 12; ++i)  // across two blocks
    first.push_back(pools.pool(0)->take());
  KUtils::PoolElement<Counted>* second = pools.pool(1)->take();
  EXPECT_EQ(pools.pool(0)->handedOut(), 12);
  // Twelve from pool 0 plus one from pool 1.
  EXPECT_EQ(pools.handedOut(), 13);
  pools.pool(0)->give(first[3]);
  pools.pool(0)->give(first[7]);
  EXPECT_EQ(pools.handedOut(), 11);
  // The free list hands back the element given last, first[7].
  EXPECT_EQ(pools.pool(0)->take(), first[7]);
  EXPECT_EQ(pools.handedOut(), 12);
  pools.pool(1)->give(second);
  for (KUtils::PoolElement<Counted>* element : first)
    if (element != first[3])
      pools.pool(0)->give(element);
  EXPECT_EQ(pools.handedOut(), 0) << "all back";
}

TEST(PerThreadPools, FreeingRunsEveryElementsDestructorHandedOutOrNot) {
  Counted::destroyed = 0;
  KUtils::PerThreadPools<Counted> pools;
  pools.init(2);
  pools.pool(0)->take();
  // One element taken and given back: pool 0 still built only its first block of 10.
  pools.pool(0)->give(pools.pool(0)->take());
  for (int i = 0; i < 11; ++i)
    pools.pool(1)->take();
  pools.freePools();
  // Every element of every block is destroyed, taken or not: pool 0's one block of 10 and pool 1's
  // two blocks for its 11 takes.
  EXPECT_EQ(Counted::destroyed, 10 + 20);
  EXPECT_EQ(pools.count(), 0);
  EXPECT_EQ(pools.pool(0), nullptr);
}

TEST(PerThreadPools, InitOnAFilledSetFreesItFirst) {
  Counted::destroyed = 0;
  KUtils::PerThreadPools<Counted> pools;
  pools.init(1);
  pools.pool(0)->take();
  pools.init(4);
  // The old pool's single block of 10 went away before the four new pools were built.
  EXPECT_EQ(Counted::destroyed, 10);
  EXPECT_EQ(pools.count(), 4);
  // A new pool has taken nothing from its blocks yet.
  EXPECT_EQ(pools.pool(0)->blocks().count(), 0);
}

TEST(PerThreadPools, ThePoolsBlockCapacityIsAParameterWithTenAsDefault) {
  const struct { int capacity, expected; } cases[] = {{10, 10}, {1000, 1000}, {1, 1}};
  for (const auto& c : cases) {
    KUtils::PerThreadPools<Counted> pools(c.capacity);
    pools.init(2);
    for (int index = 0; index < 2; ++index)
      EXPECT_EQ(pools.pool(index)->blockCapacity(), c.expected) << c.capacity;
  }
  KUtils::PerThreadPools<Counted> defaults;
  defaults.init(1);
  // Without an argument the pools use ElementPool's default of 10.
  EXPECT_EQ(defaults.pool(0)->blockCapacity(), 10);
}

}  // namespace
