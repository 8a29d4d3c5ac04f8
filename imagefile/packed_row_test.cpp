#include "imagefile/packed_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Every vector form packs the plain form's pixels and gives its bounds, for each channel count and
// every width up to a few vector steps (each vector step and each tail length). The samples are exactly
// as long as the row, so a read past the row shows under the address sanitizer.
TEST(PackedRow, VectorFormsPackThePlainPixels) {
  using namespace packed_row_forms;
  std::vector<KUtils::PackedBounds (*)(const uint8_t*, int, int, uint32_t*)> forms;
  if (ssse3Available())
    forms.push_back(ssse3);
  if (avx2Available())
    forms.push_back(avx2);
  for (const int channels : {1, 3, 4})
    for (int width = 0; width <= 70; ++width) {
      std::vector<uint8_t> samples(static_cast<size_t>(width) * channels);
      uint32_t state = 7u * static_cast<uint32_t>(width + channels);
      for (uint8_t& s : samples)
        s = static_cast<uint8_t>(((state = state * 1664525u + 1013904223u) >> 24) % 200 + 20);
      if (width > 0) {
        samples[static_cast<size_t>(width / 2 * channels)] = 3;  // one low and one high sample, anywhere
        samples.back() = 250;
      }
      std::vector<uint32_t> expected(static_cast<size_t>(width) + 1, 0x12345678u);
      const KUtils::PackedBounds expectedBounds = plain(samples.data(), width, channels, expected.data());
      for (auto form : forms) {
        std::vector<uint32_t> packed(static_cast<size_t>(width) + 1, 0x12345678u);
        const KUtils::PackedBounds bounds = form(samples.data(), width, channels, packed.data());
        EXPECT_EQ(packed, expected) << channels << " channels, width " << width;
        EXPECT_EQ(bounds.low, expectedBounds.low) << channels << " channels, width " << width;
        EXPECT_EQ(bounds.high, expectedBounds.high) << channels << " channels, width " << width;
      }
    }
}

TEST(PackedRow, CopiesAreExactWithThePlainBounds) {
  using namespace packed_row_forms;
  for (int count = 0; count <= 40; ++count) {
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    uint32_t state = 3u * static_cast<uint32_t>(count + 1);
    for (uint32_t& p : pixels)
      p = (state = state * 1664525u + 1013904223u);
    const KUtils::PackedBounds expected = KUtils::packed_bounds_forms::plain(pixels.data(), count);
    for (auto form : {copyPlain, copyAvx2}) {
      if (form == copyAvx2 && !avx2Available())
        continue;
      std::vector<uint32_t> target(static_cast<size_t>(count) + 1, 0x12345678u);
      const KUtils::PackedBounds bounds = form(pixels.data(), count, target.data());
      EXPECT_EQ(std::vector<uint32_t>(target.begin(), target.end() - 1), pixels) << count;
      EXPECT_EQ(target.back(), 0x12345678u) << count;
      EXPECT_EQ(bounds.low, expected.low) << count;
      EXPECT_EQ(bounds.high, expected.high) << count;
    }
  }
}

TEST(PackedRow, PixelsAreArgbWithOpaqueAlphaUnlessGiven) {
  const uint8_t grey[] = {0x40}, rgb[] = {0x10, 0x20, 0x30}, rgba[] = {0x10, 0x20, 0x30, 0x80};
  uint32_t pixel = 0;
  packSampleRow(grey, 1, 1, &pixel);
  EXPECT_EQ(pixel, 0xFF404040u);
  packSampleRow(rgb, 1, 3, &pixel);
  EXPECT_EQ(pixel, 0xFF102030u);
  const KUtils::PackedBounds bounds = packSampleRow(rgba, 1, 4, &pixel);
  EXPECT_EQ(pixel, 0x80102030u);
  EXPECT_EQ(bounds.low, 0x80102030u);
  EXPECT_EQ(bounds.high, 0x80102030u);
}

// Every ink and black sample: each colour is sample x black / 255 to the nearest integer, opaque.
TEST(PackedRow, InvertedCmykRoundsEachProductOverBlack) {
  std::vector<uint8_t> samples;
  for (int k = 0; k < 256; ++k)
    for (int c = 0; c < 256; ++c)
      samples.insert(samples.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c / 2), uint8_t(k)});
  const int width = 256 * 256;
  std::vector<uint32_t> packed(width);
  const KUtils::PackedBounds bounds = packInvertedCmykRow(samples.data(), width, packed.data());
  for (int i = 0; i < width; ++i) {
    const uint8_t* p = &samples[4 * static_cast<size_t>(i)];
    auto ink = [&](int s) { return uint32_t(std::lround(s * p[3] / 255.0)); };
    ASSERT_EQ(packed[i], 0xFF000000u | ink(p[0]) << 16 | ink(p[1]) << 8 | ink(p[2])) << i;
  }
  EXPECT_EQ(bounds.low, 0xFF000000u);
  EXPECT_EQ(bounds.high, 0xFFFFFF7Fu);
}

}  // namespace
