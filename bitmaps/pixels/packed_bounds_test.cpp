#include "bitmaps/pixels/packed_bounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace KUtils {
namespace {

// Every form gives the plain form's bounds for every length up to a few vector steps, with the lowest
// and highest bytes placed in each position in turn, so each lane and the tail are seen to count.
TEST(PackedBounds, VectorFormsGiveThePlainBounds) {
  using namespace packed_bounds_forms;
  std::vector<PackedBounds (*)(const uint32_t*, int)> forms = {sse2};
  if (avx2Available())
    forms.push_back(avx2);
  for (int count = 0; count <= 70; ++count)
    for (int place = 0; place < count; place += 3) {
      std::vector<uint32_t> pixels(static_cast<size_t>(count));
      uint32_t state = 17u * static_cast<uint32_t>(count + 1);
      for (uint32_t& p : pixels)
        p = ((state = state * 1664525u + 1013904223u) & 0x3F7F3F7Fu) + 0x40204020u;
      pixels[static_cast<size_t>(place)] = 0x05FF01F0u;
      pixels[static_cast<size_t>(count - 1 - place)] ^= 0x80008000u;
      const PackedBounds expected = plain(pixels.data(), count);
      for (auto form : forms) {
        const PackedBounds got = form(pixels.data(), count);
        EXPECT_EQ(got.low, expected.low) << count << " " << place;
        EXPECT_EQ(got.high, expected.high) << count << " " << place;
      }
    }
  EXPECT_TRUE(sse2(nullptr, 0).empty());
  EXPECT_EQ(packedBounds(std::vector<uint32_t>{0x01020304u, 0x04030201u}.data(), 2).low, 0x01020201u);
}

TEST(PackedBounds, IncludingCombinesEachByteAndEmptyChangesNothing) {
  PackedBounds bounds;
  EXPECT_TRUE(bounds.empty());
  bounds.include(0x00FF00FFu);
  EXPECT_FALSE(bounds.empty());
  bounds.include(0xFF00FF00u);
  bounds.include(PackedBounds{});
  EXPECT_EQ(bounds.low, 0u);
  EXPECT_EQ(bounds.high, 0xFFFFFFFFu);
  PackedBounds single;
  single.include(0u);
  EXPECT_FALSE(single.empty());
}

}  // namespace
}  // namespace KUtils
