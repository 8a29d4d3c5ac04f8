/*
 * Checks ChannelRange in two ways: through one array that eight threads write at once, and on its
 * own after a reset that puts the minimum above the maximum.
 */
#include "bitmaps/pixels/channel_range.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "bitmaps/pixels/array2d.h"
#include "bitmaps/pixels/pixel_types.h"

namespace KUtils {
namespace {

TEST(ChannelRange, ConcurrentWritersWidenOneRange) {
  constexpr int size = 256;
  Array2D<RGB32Bmp> array;
  ASSERT_TRUE(array.setSize(size, size));
  ASSERT_TRUE(array.allocate());
  const int threads = 8;
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([&array, t] {
      // Interleaved rows, values that keep widening the range on every thread.
      for (int y = t; y < size; y += threads)
        for (int x = 0; x < size; ++x) {
          // v runs from 0 to 65535 across the image, so the expected bounds are red 0 .. 65535,
          // green -65535 .. 0, blue 0 .. 32767.5 and alpha 1. The compare-exchange loops must lose
          // none of the threads' updates.
          const float v = static_cast<float>(y * size + x);
          array.setPixelRGBA(x, y, AColor(v, -v, v * 0.5f, 1.0f));
        }
    });
  }
  for (std::thread& writer : writers)
    writer.join();
  AColor minimum, maximum;
  array.getRange(minimum, maximum);
  const float last = static_cast<float>(size * size - 1);
  EXPECT_EQ(minimum, AColor(0.0f, -last, 0.0f, 1.0f));
  EXPECT_EQ(maximum, AColor(last, 0.0f, last * 0.5f, 1.0f));
}

TEST(ChannelRange, ResetSetsEveryChannel) {
  ChannelRange range;
  range.reset(3.0f, -3.0f);
  // With the minimum at 3 and the maximum at -3, a channel moves only where the colour passes a
  // bound, so blue keeps minimum 3 and alpha keeps maximum -3.
  range.widen(AColor(1.0f, 2.0f, 4.0f, -5.0f));
  AColor minimum, maximum;
  range.get(minimum, maximum);
  EXPECT_EQ(minimum, AColor(1.0f, 2.0f, 3.0f, -5.0f));
  EXPECT_EQ(maximum, AColor(1.0f, 2.0f, 4.0f, -3.0f));
}

}  // namespace
}  // namespace KUtils
