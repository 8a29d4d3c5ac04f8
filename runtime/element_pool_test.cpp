/*
 * Tests the pool's block growth, its last-in first-out reuse and its block capacity, reading the
 * blocks through the Sequence the pool exposes.
 */
#include "runtime/element_pool.h"

#include <gtest/gtest.h>

namespace {

struct Sample {
  int value = 0;
};

TEST(ElementPool, ElevenTakesBuildTwoBlocksOfTen) {
  KUtils::ElementPool<Sample> pool;
  EXPECT_EQ(pool.blockCapacity(), 10);
  KUtils::PoolElement<Sample>* taken[11];
  for (auto*& element : taken)
    element = pool.take();
  const auto* first = pool.blocks().firstBlock();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->next, nullptr);
  // Takes fill a block in order: the tenth take is the first block's last element and the eleventh
  // starts the second block.
  EXPECT_EQ(taken[9], &first->elements[9]);
  EXPECT_EQ(taken[10], &first->next->elements[0]);
}

TEST(ElementPool, TheLastGivenIsTheFirstTaken) {
  KUtils::ElementPool<Sample> pool;
  auto* a = pool.take();
  auto* b = pool.take();
  a->value = 1;
  pool.give(a);
  pool.give(b);
  // Null is ignored, so the free list still reads b then a.
  pool.give(nullptr);
  EXPECT_EQ(pool.take(), b);
  auto* again = pool.take();
  EXPECT_EQ(again, a);
  // Given back as it was: the owner sets it up again.
  EXPECT_EQ(again->value, 1);
  EXPECT_EQ(again->nextFree, nullptr);
  EXPECT_EQ(pool.blocks().count(), 2);
  // The free list is empty again, so this take comes fresh from the blocks and is not a.
  EXPECT_NE(pool.take(), a);
}

TEST(ElementPool, TheBlockCapacityIsAParameter) {
  KUtils::ElementPool<Sample> pool(1000);
  EXPECT_EQ(pool.blockCapacity(), 1000);
  for (int i = 0; i < 1000; ++i)
    pool.take();
  EXPECT_EQ(pool.blocks().firstBlock()->next, nullptr);
  pool.take();
  EXPECT_NE(pool.blocks().firstBlock()->next, nullptr);
}

}  // namespace
