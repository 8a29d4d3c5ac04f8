/*
 * Checks each stored pixel type against worked values: the floor-of-times-256 and times-65536
 * encodings with their clamps for negatives, NaN and values of 1 or more, exact decoding of every
 * 8- and 16-bit value, the shared-exponent bytes and their saturation, and that setPacked stores
 * what setColor would store for the decoded form. The float types keep colours unchanged, even
 * outside 0 .. 1.
 */
#include "bitmaps/pixels/pixel_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KUtils {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Rgb32Case {
  float value;
  uint32_t stored;
};

TEST(RGB32Bmp, EncodesByFloorOfTimes256) {
  // Each expected byte is the floor of value * 256 limited to 0 .. 255: 0.25 gives 64, 1/256 gives
  // 1, and 0.999 gives 255.744, which the clamp stores as 255.
  const Rgb32Case cases[] = {{0.0f, 0},       {-0.2f, 0},     {nan, 0},        {1.0f / 256, 1},   {0.5f, 128},
                             {0.999f, 255},   {1.0f, 255},    {2.0f, 255},     {inf, 255},        {0.25f, 64}};
  for (const Rgb32Case& c : cases) {
    RGB32Bmp pixel;
    pixel.setColor(AColor(c.value, 0.0f, 0.0f, c.value));
    // Red and alpha carry the value, so it lands in bits 16 .. 31 and the low two bytes stay zero.
    EXPECT_EQ(pixel.argb, c.stored << 16 | c.stored << 24) << c.value;
  }
}

TEST(RGB32Bmp, EveryByteSurvivesDecodeAndEncode) {
  for (uint32_t v = 0; v < 256; ++v) {
    RGB32Bmp pixel{v << 24 | v << 16 | (255 - v) << 8 | v};
    const AColor decoded = pixel.getColor();
    EXPECT_FLOAT_EQ(decoded.r, v / 255.0f);
    RGB32Bmp again;
    // Re-encoding v / 255 scales to v + v / 255, whose floor is v below 255; at 255 it reaches 256
    // and the clamp stores 255.
    again.setColor(decoded);
    EXPECT_EQ(again.argb, pixel.argb) << v;
  }
}

// Decoding is exact: every byte is byte / 255 and every 16-bit value value / 65535, to the last bit, and an 8-bit
// array reads back what a float array stores for the same packed colour.
TEST(PixelTypes, EveryEightAndSixteenBitValueDecodesExactly) {
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t argb = v << 24 | (255 - v) << 16 | v << 8 | (v ^ 0x5A);
    const AColor decoded = decodeARGB(argb);
    // The comparison is exact, so each table entry must be the quotient the division gives.
    ASSERT_EQ(decoded, AColor(float(255 - v) / 255.0f, float(v) / 255.0f, float(v ^ 0x5A) / 255.0f, float(v) / 255.0f))
        << v;
    AColorBmp floatPixel;
    floatPixel.setPacked(argb, decoded);
    ASSERT_EQ(RGB32Bmp{argb}.getColor(), floatPixel.getColor()) << v;
  }
  for (uint32_t v = 0; v < 65536; ++v) {
    const uint16_t s = uint16_t(v);
    ASSERT_EQ((RGB64Bmp{s, uint16_t(65535 - v), s, s}).getColor(),
              AColor(float(v) / 65535.0f, float(65535 - v) / 65535.0f, float(v) / 65535.0f, float(v) / 65535.0f))
        << v;
  }
}

TEST(PixelTypes, PackedColourStoresWhatItsDecodedFormWould) {
  const uint32_t packed[] = {0x00000000u, 0xFFFFFFFFu, 0x80FF4000u, 0x01020304u, 0xFE7F8081u};
  for (uint32_t argb : packed) {
    const AColor decoded = RGB32Bmp{argb}.getColor();
    RGB32Bmp viaPacked, viaColor;
    viaPacked.setPacked(argb, decoded);
    viaColor.setColor(decoded);
    EXPECT_EQ(viaPacked.argb, viaColor.argb) << std::hex << argb;
    RGBE32Bmp rgbePacked, rgbeColor;
    rgbePacked.setPacked(argb, decoded);
    rgbeColor.setColor(decoded);
    EXPECT_EQ(rgbePacked.getColor(), rgbeColor.getColor());
    AColorBmp floatPacked;
    floatPacked.setPacked(argb, decoded);
    EXPECT_EQ(floatPacked.getColor(), decoded);
  }
}

TEST(RGB64Bmp, EncodesByFloorOfTimes65536) {
  const struct {
    float value;
    uint16_t stored;
  } cases[] = {{0.0f, 0}, {-1.0f, 0}, {nan, 0}, {0.5f, 32768}, {1.0f, 65535}, {3.0f, 65535}};
  for (const auto& c : cases) {
    RGB64Bmp pixel;
    pixel.setColor(AColor(c.value, c.value, c.value, c.value));
    EXPECT_EQ(pixel.r, c.stored) << c.value;
    EXPECT_EQ(pixel.a, c.stored) << c.value;
  }
  RGB64Bmp pixel{65535, 0, 32768, 1};
  const AColor decoded = pixel.getColor();
  EXPECT_FLOAT_EQ(decoded.r, 1.0f);
  EXPECT_FLOAT_EQ(decoded.g, 0.0f);
  EXPECT_FLOAT_EQ(decoded.b, 32768.0f / 65535.0f);
  EXPECT_FLOAT_EQ(decoded.a, 1.0f / 65535.0f);
}

struct RgbeCase {
  AColor color;
  uint8_t r, g, b, e;
};

TEST(RGBE32Bmp, SharedExponentTable) {
  // For (1, 0.5, 0.25), frexp gives 0.5 and exponent 1, so the scale is 128 and e is 129; for 3 it
  // gives 0.75 and 2, so the scale is 64, red 192 and e 130; at 2 to the 127 the exponent 128 is
  // cut to 127, and the scale of 2 to the -119 makes red 256, limited to 255.
  const RgbeCase cases[] = {
      {AColor(1.0f, 0.5f, 0.25f, 0.3f), 128, 64, 32, 129},
      {AColor(0.0f, 0.0f, 0.0f, 1.0f), 0, 0, 0, 0},
      {AColor(1e-33f, 0.0f, 0.0f, 1.0f), 0, 0, 0, 0},
      {AColor(-1.0f, 0.5f, -3.0f, 1.0f), 0, 128, 0, 128},  // negatives store as zero
      {AColor(nan, 0.5f, nan, 1.0f), 0, 128, 0, 128},      // NaN stores as zero
      {AColor(nan, nan, nan, 1.0f), 0, 0, 0, 0},
      {AColor(3.0f, 0.0f, 0.0f, 0.0f), 192, 0, 0, 130},
      {AColor(std::ldexp(1.0f, 126), 0.0f, 0.0f, 1.0f), 128, 0, 0, 255},
      {AColor(std::ldexp(1.0f, 127), 0.0f, 0.0f, 1.0f), 255, 0, 0, 255},  // exponent byte saturates
      {AColor(inf, 1.0f, 0.0f, 1.0f), 255, 0, 0, 255},
  };
  for (const RgbeCase& c : cases) {
    RGBE32Bmp pixel;
    pixel.setColor(c.color);
    EXPECT_EQ(pixel.r, c.r) << c.color.r;
    EXPECT_EQ(pixel.g, c.g) << c.color.r;
    EXPECT_EQ(pixel.b, c.b) << c.color.r;
    EXPECT_EQ(pixel.e, c.e) << c.color.r;
  }
}

TEST(RGBE32Bmp, DecodesWithExponentMinus136AndOpaqueAlpha) {
  RGBE32Bmp pixel;
  pixel.setColor(AColor(1.0f, 0.5f, 0.25f, 0.0f));
  const AColor decoded = pixel.getColor();
  EXPECT_EQ(decoded, AColor(1.0f, 0.5f, 0.25f, 1.0f));
  // Decoding scales each byte by 2 to the power e - 136, so e = 136 returns the bytes unchanged
  // and e = 0 is black whatever the bytes.
  EXPECT_EQ((RGBE32Bmp{0, 0, 0, 0}).getColor(), AColor(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ((RGBE32Bmp{7, 7, 7, 0}).getColor(), AColor(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ((RGBE32Bmp{1, 2, 255, 136}).getColor(), AColor(1.0f, 2.0f, 255.0f, 1.0f));
}

TEST(FloatPixels, StoreColoursUnchanged) {
  const AColor color(-0.5f, 2.0f, 1e20f, 0.25f);
  AColorBmp bmp;
  bmp.setColor(color);
  EXPECT_EQ(bmp.getColor(), color);
  AColorEXR exr;
  exr.setColor(color);
  EXPECT_EQ(exr.getColor(), color);
}

}  // namespace
}  // namespace KUtils
