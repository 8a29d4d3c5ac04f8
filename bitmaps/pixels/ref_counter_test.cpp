/*
 * Checks that RefArray copies share one array until the last release, that a move empties its
 * source, and that sizes below one fail and leave the handle empty.
 */
#include "bitmaps/pixels/ref_counter.h"

#include <gtest/gtest.h>

namespace KUtils {
namespace {

TEST(RefArray, CopiesShareOneArrayUntilTheLastRelease) {
  RefArray<float> first;
  ASSERT_TRUE(first.allocate(16));
  first[3] = 2.5f;
  RefArray<float> second = first;
  EXPECT_EQ(second.data(), first.data());
  first.release();
  EXPECT_EQ(first.data(), nullptr);
  EXPECT_EQ(second[3], 2.5f);
  RefArray<float> third(std::move(second));
  EXPECT_EQ(second.data(), nullptr);
  // The by-value parameter holds its own count during the swap, so self-assignment never frees the
  // array.
  third = third;
  EXPECT_EQ(third[3], 2.5f);
}

TEST(RefArray, RefusedSizesLeaveItEmpty) {
  RefArray<unsigned char> array;
  EXPECT_FALSE(array.allocate(0));
  EXPECT_FALSE(array.allocate(-5));
  EXPECT_EQ(array.data(), nullptr);
  ASSERT_TRUE(array.allocate(3));
  ASSERT_TRUE(array.allocate(4));  // the first array is released
}

}  // namespace
}  // namespace KUtils
