/*
 * Tests MipMapBmpBuf across its pixel types: level building and area weights, the lazy storage
 * that memUsage counts, size limits, derivative lookups, wrap modes, filter modes and their
 * clamping, nearest lookups, alpha from intensity, and loading from pixel arrays. Most tests use
 * float texels so the expected values can be worked out by hand.
 */
#include "bitmaps/mip_map_bmp_buf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using KUtils::AColor;
using KUtils::AColorBmp;
using KUtils::RGB32Bmp;
using KUtils::RGBE32Bmp;

// Compares channel by channel, so a failure names the channel that differs.
void expectColor(const AColor& actual, const AColor& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A float buffer whose texel (x, y) is (x, y, x + 10 y, 1).
void fillRamp(KUtils::BmpFloatBuf& buffer, int width, int height) {
  // ASSERT_TRUE in a void helper returns only from the helper; the calling test carries on.
  ASSERT_TRUE(buffer.setSize(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      buffer.setTexel(x, y, AColor(float(x), float(y), float(x + 10 * y), 1.0f));
}

template <class T>
class MipMapAllTypes : public testing::Test {};
using PixelTypes = testing::Types<RGB32Bmp, RGB64Bmp, RGBE32Bmp, AColorBmp>;
// Each typed test runs once for each of the four pixel types.
TYPED_TEST_SUITE(MipMapAllTypes, PixelTypes);

TYPED_TEST(MipMapAllTypes, ConstantPictureStaysConstantOnEveryLevel) {
  MipMapBmpBuf<TypeParam> buffer;
  // 13 x 7 halves with ceiling to 7x4, 4x2 and 2x1, four levels in all.
  ASSERT_TRUE(buffer.setSize(13, 7));
  const AColor grey(0.5f, 0.5f, 0.5f, 1.0f);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      buffer.setTexel(x, y, grey);
  // The test compares against the stored value rather than grey, because 8-bit and shared-exponent
  // types round 0.5 when they store it.
  const AColor stored = buffer.getTexel(0, 0);
  buffer.prepareLevels();
  ASSERT_EQ(buffer.numLevels(), 4);
  for (int level = 0; level < buffer.numLevels(); ++level)
    for (int y = 0; y < buffer.levelHeights()[level]; ++y)
      for (int x = 0; x < buffer.levelWidths()[level]; ++x)
        expectColor(buffer.levelTexel(x, y, level), stored, 1e-5f);
}

TYPED_TEST(MipMapAllTypes, EmptyBufferAnswersNoData) {
  MipMapBmpBuf<TypeParam> buffer;
  // Without storage every lookup answers noDataColor, recognised by its alpha of -1e18.
  EXPECT_EQ(buffer.lookupNearest(0.5f, 0.5f, 1).a, -1e18f);
  EXPECT_EQ(buffer.lookupFiltered(0.5f, 0.5f, 1).a, -1e18f);
  EXPECT_EQ(buffer.lookupFilteredDeriv(0.5f, 0.5f, 0.1f, 0.1f, 1).a, -1e18f);
  EXPECT_EQ(buffer.levelTexel(0, 0, 0), AColor(0.0f, 0.0f, 0.0f, 0.0f));
  // prepareLevels leaves an empty buffer at zero levels.
  buffer.prepareLevels();
  EXPECT_EQ(buffer.numLevels(), 0);
}

TYPED_TEST(MipMapAllTypes, MemoryUsageCountsLevelsWithStorage) {
  MipMapBmpBuf<TypeParam> buffer;
  ASSERT_TRUE(buffer.setSize(4, 4));
  buffer.prepareLevels();
  // The chain is 4x4, 2x2, 1x1. prepareLevels allocates nothing, so only level 0's 16 texels
  // count.
  EXPECT_EQ(buffer.memUsage(), int64_t(16 * sizeof(TypeParam)));
  // Asking for level 2 builds level 1 (4 texels) and level 2 (1 texel): 21 in all.
  buffer.levelTexel(0, 0, 2);
  EXPECT_EQ(buffer.memUsage(), int64_t(21 * sizeof(TypeParam)));
  buffer.freeData();
  EXPECT_EQ(buffer.memUsage(), 0);
  EXPECT_EQ(buffer.numLevels(), 0);
}

TEST(MipMapBmpBuf, SizeBeyondTheLimitsIsReportedAndLeavesTheBufferEmpty) {
  MipMapBmpBuf<RGB32Bmp> buffer;
  // 70000 x 70000 is refused, and the width stays 0.
  EXPECT_FALSE(buffer.setSize(70000, 70000));
  EXPECT_EQ(buffer.width(), 0);
  buffer.setTexel(5, 5, AColor(1.0f, 1.0f, 1.0f, 1.0f));  // must not write anywhere
  EXPECT_EQ(buffer.lookupFiltered(0.5f, 0.5f, 0).a, -1e18f);
  // The refusal leaves nothing behind that blocks a valid size.
  EXPECT_TRUE(buffer.setSize(2, 2));
}

TEST(MipMapBmpBuf, CheckerboardAveragesToMidGrey) {
  MipMapBmpBuf<RGB32Bmp> buffer;
  ASSERT_TRUE(buffer.setSize(2, 2));
  const AColor black(0.0f, 0.0f, 0.0f, 1.0f), white(1.0f, 1.0f, 1.0f, 1.0f);
  buffer.setTexel(0, 0, black), buffer.setTexel(1, 0, white);
  buffer.setTexel(0, 1, white), buffer.setTexel(1, 1, black);
  buffer.prepareLevels();
  ASSERT_EQ(buffer.numLevels(), 2);
  // Exact halving averages two blacks and two whites to 0.5, which 8-bit storage holds as 128/255.
  expectColor(buffer.levelTexel(0, 0, 1), AColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f));
}

TEST(MipMapBmpBuf, OddSizesUseAreaWeights) {
  // 3 texels 0, 3, 6 in one row shrink to 2: (0 * 2/3 + 3 * 1/3), (3 * 1/3 + 6 * 2/3).
  MipMapBmpBuf<AColorBmp> buffer;
  ASSERT_TRUE(buffer.setSize(3, 1));
  for (int x = 0; x < 3; ++x)
    buffer.setTexel(x, 0, AColor(3.0f * x, 0.0f, 0.0f, 1.0f));
  buffer.prepareLevels();
  ASSERT_EQ(buffer.levelWidths()[1], 2);
  // Target 0 covers source [0, 1.5): taps 0 and 1 with weights 2/3 and 1/3. Target 1 covers [1.5,
  // 3): taps 1 and 2 with 1/3 and 2/3, and its third tap is clamped to index 2 with weight 0.
  EXPECT_NEAR(buffer.levelTexel(0, 0, 1).r, 1.0f, 1e-6f);
  EXPECT_NEAR(buffer.levelTexel(1, 0, 1).r, 5.0f, 1e-6f);
  // The weights sum to 1, so an alpha of 1 stays 1.
  EXPECT_NEAR(buffer.levelTexel(0, 0, 1).a, 1.0f, 1e-6f);
}

TEST(MipMapBmpBuf, LevelArraysFollowTheChain) {
  MipMapBmpBuf<RGB32Bmp> buffer;
  ASSERT_TRUE(buffer.setSize(1000, 600));
  // setSize alone gives a one-level chain.
  EXPECT_EQ(buffer.numLevels(), 1);
  buffer.prepareLevels();
  ASSERT_EQ(buffer.numLevels(), 11);
  // Level 4 on the ceiling chain: 1000 becomes 500, 250, 125, 63 and 600 becomes 300, 150, 75, 38.
  EXPECT_EQ(buffer.levelWidths()[4], 63);
  EXPECT_EQ(buffer.levelHeights()[4], 38);
  EXPECT_EQ(buffer.levelTexelCounts()[4], 63 * 38);
  EXPECT_EQ(buffer.levelWidths()[10], 1);
  // A second call keeps the chain; a new size goes back to one level.
  buffer.prepareLevels();
  EXPECT_EQ(buffer.numLevels(), 11);
  ASSERT_TRUE(buffer.setSize(8, 8));
  // A new size drops the prepared chain.
  EXPECT_EQ(buffer.numLevels(), 1);
}

TEST(MipMapBmpBuf, LevelTexelOutsideTheChainIsZero) {
  MipMapBmpBuf<AColorBmp> buffer;
  fillRamp(buffer, 4, 4);
  buffer.prepareLevels();
  // A 4 x 4 buffer has levels 0 to 2, so level 3 and level -1 fall outside the chain.
  EXPECT_EQ(buffer.levelTexel(0, 0, 3), AColor(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(buffer.levelTexel(0, 0, -1), AColor(0.0f, 0.0f, 0.0f, 0.0f));
  // (9, 9) lies outside level 1's 2 x 2 texels.
  EXPECT_EQ(buffer.levelTexel(9, 9, 1), AColor(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(MipMapBmpBuf, DerivativeLookupBlendsTheTwoLevelsOfItsFootprint) {
  MipMapBmpBuf<AColorBmp> buffer;
  fillRamp(buffer, 256, 256);
  EXPECT_EQ(buffer.lookupFilteredDeriv(0.3f, 0.6f, 0.0f, 0.0f, 1).a, -1e18f);  // before prepareLevels
  buffer.prepareLevels();
  const float u = 0.37f, v = 0.61f;
  // du = dv = 1/64: a footprint of 4 texels, L = 1.5, halfway between levels 1 and 2.
  const AColor blended = buffer.lookupFilteredDeriv(u, v, 1.0f / 64, 1.0f / 64, 1);
  // Footprints of 2 sqrt 2 and 4 sqrt 2 texels give L = 1 and L = 2.
  const AColor footprint2 = buffer.lookupFilteredDeriv(u, v, std::sqrt(8.0f) / 256, std::sqrt(8.0f) / 256, 1);
  const AColor footprint8 = buffer.lookupFilteredDeriv(u, v, std::sqrt(32.0f) / 256, std::sqrt(32.0f) / 256, 1);
  // Halfway between the two levels gives the mean of their lookups, within 1e-3.
  expectColor(blended, (footprint2 + footprint8) * 0.5f, 1e-3f);
  // A zero footprint is level 0.
  expectColor(buffer.lookupFilteredDeriv(u, v, 0.0f, 0.0f, 1), buffer.lookupFiltered(u, v, 1), 0.0f);
}

TEST(MipMapBmpBuf, NegativeOrNaNFootprintLooksUpLevelZero) {
  MipMapBmpBuf<AColorBmp> buffer;
  fillRamp(buffer, 64, 64);
  buffer.prepareLevels();
  const AColor finest = buffer.lookupFiltered(0.4f, 0.4f, 0);
  // A NaN footprint reads level 0 exactly, with zero tolerance.
  expectColor(buffer.lookupFilteredDeriv(0.4f, 0.4f, std::numeric_limits<float>::quiet_NaN(), 0.1f, 0), finest, 0.0f);
  // A negative footprint counts by its magnitude.
  expectColor(buffer.lookupFilteredDeriv(0.4f, 0.4f, -0.1f, 0.1f, 0), buffer.lookupFilteredDeriv(0.4f, 0.4f, 0.1f, 0.1f, 0),
              0.0f);
  // Far beyond the chain: the coarsest level.
  expectColor(buffer.lookupFilteredDeriv(0.4f, 0.4f, 1e6f, 1e6f, 0), buffer.levelTexel(0, 0, 6), 1e-5f);
}

// Columns of a 4 x 2 float picture hold 0, 1, 2, 3 in red; rows 0 and 1 hold 0 and 10 in green.
class WrapModes : public testing::Test {
 protected:
  void SetUp() override {
    // Float texels keep the values exact, so the expected results are plain arithmetic.
    ASSERT_TRUE(buffer.setSize(4, 2));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        buffer.setTexel(x, y, AColor(float(x), 10.0f * y, 0.0f, 1.0f));
  }
  MipMapBmpBuf<AColorBmp> buffer;
};

TEST_F(WrapModes, ClampPutsTexelCentresOnTheEdges) {
  // Clamp maps u = 0 to column 0's centre and u near 1 to column 3's, so the edges give 0 and 3.
  EXPECT_FLOAT_EQ(buffer.lookupFiltered(0.0f, 0.9f, 0).r, 0.0f);
  EXPECT_NEAR(buffer.lookupFiltered(0.99999f, 0.9f, 0).r, 3.0f, 1e-3f);
  // u = 1 and v = 0 lie just outside the data window.
  EXPECT_EQ(buffer.lookupFiltered(1.0f, 0.5f, 0), AColor(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(buffer.lookupFiltered(0.5f, 0.0f, 0), AColor(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(buffer.lookupFiltered(-0.2f, 0.5f, 0), AColor(0.0f, 0.0f, 0.0f, 0.0f));
  // lookupNearest also answers zero beyond the window under clamp.
  EXPECT_EQ(buffer.lookupNearest(1.5f, 0.5f, 0), AColor(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(WrapModes, RepeatBlendsTheLastAndFirstTexels) {
  // Under repeat the corner (0, 0) lies midway between the last and first texels on both axes.
  const AColor corner = buffer.lookupFiltered(0.0f, 0.0f, 1);
  EXPECT_FLOAT_EQ(corner.r, 1.5f);  // (3 + 0) / 2
  EXPECT_FLOAT_EQ(corner.g, 5.0f);  // (10 + 0) / 2
  // Repeat moves by whole pictures: (1.3, -0.25) reads the same as (0.3, 0.75).
  expectColor(buffer.lookupFiltered(1.3f, -0.25f, 1), buffer.lookupFiltered(0.3f, 0.75f, 1));
  // u = -0.1 wraps into the last column, whose red is 3.
  EXPECT_FLOAT_EQ(buffer.lookupNearest(-0.1f, 0.9f, 1).r, 3.0f);
}

TEST_F(WrapModes, OneAxisRepeatsTheOtherClamps) {
  // Mode 2 repeats u: the left edge blends columns 3 and 0; v is clamped, so row centres sit on the edges.
  const AColor repeatU = buffer.lookupFiltered(0.0f, 0.99999f, 2);
  EXPECT_FLOAT_EQ(repeatU.r, 1.5f);
  // v near 1 under clamp sits on row 0's centre, whose green is 0.
  EXPECT_NEAR(repeatU.g, 0.0f, 1e-3f);
  // Mode 3 repeats v: the top edge blends rows 1 and 0; u is clamped.
  const AColor repeatV = buffer.lookupFiltered(0.0f, 1.0f, 3);
  // u = 0 under clamp is column 0's centre, whose red is 0.
  EXPECT_FLOAT_EQ(repeatV.r, 0.0f);
  EXPECT_FLOAT_EQ(repeatV.g, 5.0f);
  // Every wrapping mode reduces both coordinates into the picture.
  expectColor(buffer.lookupFiltered(2.25f, 1.5f, 2), buffer.lookupFiltered(0.25f, 0.5f, 2));
  // lookupNearest wraps the same way under mode 3.
  expectColor(buffer.lookupNearest(2.25f, 1.5f, 3), buffer.lookupNearest(0.25f, 0.5f, 3));
}

// Each filter reproduces a linear ramp between its texel centres.
TEST(MipMapBmpBuf, FiltersReproduceLinearRamps) {
  MipMapBmpBuf<AColorBmp> ramp;
  ASSERT_TRUE(ramp.setSize(8, 1));
  for (int x = 0; x < 8; ++x)
    ramp.setTexel(x, 0, AColor(float(x), 0.0f, 0.0f, 1.0f));
  const struct {
    int mode;
    float u, expected;
  } cases[] = {
      // Clamped u: x = u * 7.
      {0, 3.5f / 7, 3.5f}, {1, 3.25f / 7, 3.25f}, {2, 3.25f / 7, 3.25f},
      {0, 2.0f / 7, 2.0f}, {1, 2.0f / 7, 2.0f},   {2, 2.0f / 7, 2.0f},
  };
  for (const auto& c : cases) {
    // Each mode is set in turn on the same buffer; only level 0 is read, so no coarser level is
    // built.
    ramp.setFilterMode(c.mode);
    EXPECT_NEAR(ramp.lookupFiltered(c.u, 0.5f, 0).r, c.expected, 1e-5f) << "mode " << c.mode << " u " << c.u;
  }
}

// A row of texels 0, 0, 0, 1, 1, 1 looked up at x texels from the left edge.
template <class T>
AColor stepLookup(int filterMode, float x) {
  // Under clamp, u = x / 5 puts x on the texel-centre scale 0..5, so x = 2.5 sits midway between
  // the last 0 and the first 1. Each call builds a fresh buffer.
  MipMapBmpBuf<T> buffer;
  EXPECT_TRUE(buffer.setSize(6, 1));
  for (int i = 0; i < 6; ++i)
    buffer.setTexel(i, 0, i < 3 ? AColor(0.0f, 0.0f, 0.0f, 1.0f) : AColor(1.0f, 1.0f, 1.0f, 1.0f));
  buffer.setFilterMode(filterMode);
  return buffer.lookupFiltered(x / 5.0f, 0.5f, 0);
}

TEST(MipMapBmpBuf, SharpFiltersStayInRangeOnlyForIntegerTypes) {
  // Bicubic just left of the step overshoots below 0 in float and is limited in 8 bits.
  EXPECT_LT(stepLookup<AColorBmp>(1, 1.5f).r, -0.01f);
  EXPECT_GT(stepLookup<AColorBmp>(1, 3.5f).r, 1.01f);
  // Integer types clamp sharp filters to 0..1, so the overshoot of the float case disappears.
  EXPECT_EQ(stepLookup<RGB32Bmp>(1, 1.5f).r, 0.0f);
  EXPECT_EQ(stepLookup<RGB32Bmp>(1, 3.5f).r, 1.0f);
  EXPECT_EQ(stepLookup<RGB64Bmp>(1, 3.5f).r, 1.0f);
  // Mode 3 is bicubic for 8 bits and bilinear for floats (bilinear at 1.5 is exactly 0).
  EXPECT_EQ(stepLookup<RGB32Bmp>(3, 3.5f).r, 1.0f);
  EXPECT_EQ(stepLookup<AColorBmp>(3, 1.5f).r, 0.0f);
  // Bilinear at 2.5 averages texels 2 and 3: (0 + 1) / 2.
  EXPECT_EQ(stepLookup<AColorBmp>(0, 2.5f).r, 0.5f);
  // The quadratic B-spline smooths: at the step's centre it gives the midpoint.
  EXPECT_NEAR(stepLookup<AColorBmp>(2, 2.5f).r, 0.5f, 1e-6f);
  // At texel centre 2 the B-spline weights 1/8, 3/4, 1/8 fall on texels 1, 2 and 3, giving 1/8 of
  // texel 3's 1.
  EXPECT_NEAR(stepLookup<AColorBmp>(2, 2.0f).r, 0.125f, 1e-6f);
}

TEST(MipMapBmpBuf, NearestDividesByTheDivisorAndPicksTheTexel) {
  MipMapBmpBuf<AColorBmp> buffer;
  fillRamp(buffer, 4, 4);
  EXPECT_EQ(buffer.divisor(), 1.0f);
  // v runs upwards: v near 1 is row 0.
  EXPECT_EQ(buffer.lookupNearest(0.6f, 0.9f, 0), AColor(2.0f, 0.0f, 2.0f, 1.0f));
  // v = 0.1 is row 3, so the texel is (0, 3, 30, 1).
  EXPECT_EQ(buffer.lookupNearest(0.1f, 0.1f, 0), AColor(0.0f, 3.0f, 30.0f, 1.0f));
}

TEST(MipMapBmpBuf, AlphaFromIntensityOnlyForOpaquePictures) {
  MipMapBmpBuf<RGB32Bmp> red;
  ASSERT_TRUE(red.setSize(2, 1));
  red.setTexel(0, 0, AColor(1.0f, 0.0f, 0.0f, 1.0f));
  red.setTexel(1, 0, AColor(1.0f, 0.0f, 0.0f, 1.0f));
  red.alphaFromIntensity();
  // 0.3 * 1 for pure red, stored in 8 bits as 76/255.
  EXPECT_FLOAT_EQ(red.getTexel(1, 0).a, 76 / 255.0f);

  MipMapBmpBuf<RGB32Bmp> withAlpha;
  ASSERT_TRUE(withAlpha.setSize(2, 1));
  withAlpha.setTexel(0, 0, AColor(1.0f, 0.0f, 0.0f, 1.0f));
  // A single alpha of 254/255 is below 0.999999, so every alpha in this picture stays as it was.
  withAlpha.setTexel(1, 0, AColor(1.0f, 0.0f, 0.0f, 254 / 255.0f));
  withAlpha.alphaFromIntensity();
  EXPECT_FLOAT_EQ(withAlpha.getTexel(0, 0).a, 1.0f);

  // Shared-exponent texels store no alpha, so alphaFromIntensity leaves them untouched.
  MipMapBmpBuf<RGBE32Bmp> shared;
  ASSERT_TRUE(shared.setSize(1, 1));
  shared.setTexel(0, 0, AColor(0.5f, 0.25f, 0.125f, 1.0f));
  const AColor before = shared.getTexel(0, 0);
  shared.alphaFromIntensity();
  EXPECT_EQ(shared.getTexel(0, 0), before);
}

TEST(MipMapBmpBuf, LoadFromPixelsKeepsSixteenBitValuesExactly) {
  std::vector<RGB64Bmp> pixels;
  for (int i = 0; i < 256; ++i) {
    // Red falls from 65535 and green climbs from 0, so all 256 texels differ and any lost low bits
    // would show.
    const uint16_t value = static_cast<uint16_t>(65535 - i);
    pixels.push_back({value, uint16_t(i), value, 65535});
  }
  MipMapBmpBuf<RGB64Bmp> buffer;
  ASSERT_FALSE(buffer.loadFromPixels(pixels.data(), 16, 16).isError());
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(buffer.finestLevel().texel(i % 16, i / 16)->r, 65535 - i);
  AColor minimum, maximum;
  buffer.getRange(minimum, maximum);
  // The largest red, 65535, reads as 1.
  EXPECT_EQ(maximum.r, 1.0f);
}

TEST(MipMapBmpBuf, LoadFromPixelsDecodesEachLayout) {
  // ARGB words: half alpha with full red, then opaque green.
  const uint32_t argb[2] = {0x80FF0000u, 0xFF00FF00u};
  MipMapBmpBuf<RGB32Bmp> eight;
  ASSERT_FALSE(eight.loadFromPixels(argb, 2, 1).isError());
  EXPECT_EQ(eight.getTexel(0, 0), AColor(1.0f, 0.0f, 0.0f, 128 / 255.0f));
  // A load from pixels starts a one-level chain.
  EXPECT_EQ(eight.numLevels(), 1);

  const RGBE32Bmp zeroExponent[1] = {{200, 100, 50, 0}};
  MipMapBmpBuf<RGBE32Bmp> shared;
  ASSERT_FALSE(shared.loadFromPixels(zeroExponent, 1, 1).isError());
  // A zero exponent decodes to black whatever the mantissas hold, with alpha 1.
  EXPECT_EQ(shared.getTexel(0, 0), AColor(0.0f, 0.0f, 0.0f, 1.0f));

  MipMapBmpBuf<AColorBmp> floats;
  // A null pointer fails as a format error.
  EXPECT_EQ(floats.loadFromPixels(nullptr, 2, 2).code(), KUtils::IMG_ERROR_FORMAT);
  const AColorBmp huge[1] = {{1, 2, 3, 4}};
  // A size that cannot be had is reported as a memory error.
  EXPECT_EQ(floats.loadFromPixels(huge, 70000, 70000).code(), KUtils::IMG_ERROR_MEMORY);
}

}  // namespace
