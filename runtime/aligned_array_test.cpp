/*
 * Tests AlignedArray with an element that counts its constructions and destructions and throws at
 * a chosen construction. The tests cover placement and spacing, index bounds, replacing and
 * clearing, refusal of bad counts or of memory, and unwinding after a throw.
 */
#include "runtime/aligned_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

// An allocation too large for any machine must answer null here, as it does outside the sanitizers.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

struct Tracked {
  // failAt is compared with the number built so far: -1 never matches, so those arrays build
  // fully, while 3 throws on the fourth element.
  explicit Tracked(int failAt) {
    if (built == failAt)
      throw std::runtime_error("refused");
    ++built;
  }
  ~Tracked() { ++destroyed; }
  static inline int built = 0;
  static inline int destroyed = 0;
};

TEST(AlignedArray, BuildsTheElementsOnABoundaryAndAnswersOnlyTheirIndices) {
  KUtils::AlignedArray<Tracked> array;
  Tracked::built = Tracked::destroyed = 0;
  ASSERT_TRUE(array.create(3, -1));
  EXPECT_EQ(array.count(), 3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(array.at(0)) % 128, 0u);
  // Each thread's element in a span of its own: no element within threadDataSpan bytes of another.
  const auto address = [&array](int index) { return reinterpret_cast<uintptr_t>(array.at(index)); };
  // Tracked is far smaller than threadDataSpan, so the stride rounds up to exactly one span.
  EXPECT_EQ(address(1) - address(0), KUtils::threadDataSpan);
  EXPECT_EQ(address(2) - address(1), KUtils::threadDataSpan);
  for (int index : {-1, 3, INT_MAX, INT_MIN})
    EXPECT_EQ(array.at(index), nullptr) << index;
  // Recreating the array destroys the three old elements first.
  ASSERT_TRUE(array.create(1, -1));
  EXPECT_EQ(Tracked::destroyed, 3);
  array.clear();
  EXPECT_EQ(Tracked::destroyed, 4);
  EXPECT_EQ(array.at(0), nullptr);
}

TEST(AlignedArray, ANegativeCountOrNoMemoryLeavesItEmpty) {
  struct Huge {
    unsigned char bytes[1 << 30];
  };
  KUtils::AlignedArray<Huge> huge;
  // INT_MAX elements of 2^30 bytes each come to about 2^61 bytes. That passes the overflow check
  // in alignedMalloc, but malloc returns null, so create answers false.
  EXPECT_FALSE(huge.create(INT_MAX));
  EXPECT_EQ(huge.count(), 0);
  EXPECT_EQ(huge.at(0), nullptr);
  KUtils::AlignedArray<int> ints;
  ASSERT_TRUE(ints.create(2, 5));
  EXPECT_FALSE(ints.create(-1, 5));
  EXPECT_EQ(ints.count(), 0);
  EXPECT_TRUE(ints.create(0, 5));
  EXPECT_EQ(ints.at(0), nullptr);
}

TEST(AlignedArray, AConstructorThatThrowsUndoesTheElementsBuilt) {
  KUtils::AlignedArray<Tracked> array;
  Tracked::built = Tracked::destroyed = 0;
  // The fourth construction throws, so the three elements already built are destroyed and the
  // array stays empty.
  EXPECT_THROW(array.create(5, 3), std::runtime_error);
  EXPECT_EQ(Tracked::destroyed, 3);
  EXPECT_EQ(array.count(), 0);
  EXPECT_EQ(array.at(0), nullptr);
}

}  // namespace
