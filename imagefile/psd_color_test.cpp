/*
 * Checks the colour conversions with hand-computed values: an HSL round trip, grey and pure red as
 * edge cases, and the CMYK product of inverted inks. It also checks Lab white, black and red
 * against sRGB, and each mode's byte converter, including the modes that give null or no channels.
 */
#include "imagefile/psd_color.h"

#include <gtest/gtest.h>

#include "imagefile/psd_color_mode.h"

namespace {

constexpr float tolerance = 1e-5f;

TEST(PsdColorTest, RgbToHslAndBack) {
  PsdHsl hsl = rgbToHsl(0.25f, 0.5f, 0.75f);
  EXPECT_NEAR(hsl.h, 0.583333f, tolerance);
  EXPECT_NEAR(hsl.s, 0.5f, tolerance);
  EXPECT_NEAR(hsl.l, 0.5f, tolerance);
  PsdRgb rgb = hslToRgb(hsl.h, hsl.s, hsl.l);
  EXPECT_NEAR(rgb.r, 0.25f, tolerance);
  EXPECT_NEAR(rgb.g, 0.5f, tolerance);
  EXPECT_NEAR(rgb.b, 0.75f, tolerance);

  PsdHsl green = rgbToHsl(0.5f, 0.75f, 0.25f);
  EXPECT_NEAR(green.h, 0.25f, tolerance);
  // With max 0.2 and min 0, l = 0.1 is below one half, so s = d / (max + min) = 0.2 / 0.2 = 1.
  PsdHsl dark = rgbToHsl(0.1f, 0.2f, 0.0f);  // lightness below one half
  EXPECT_NEAR(dark.s, 1.0f, tolerance);
  EXPECT_NEAR(dark.l, 0.1f, tolerance);
}

TEST(PsdColorTest, GreyHasNoHueOrSaturation) {
  PsdHsl hsl = rgbToHsl(0.4f, 0.4f, 0.4f);
  EXPECT_EQ(hsl.h, 0.0f);
  EXPECT_EQ(hsl.s, 0.0f);
  // With s 0 the hue of 0.7 is ignored and every channel equals l.
  PsdRgb rgb = hslToRgb(0.7f, 0.0f, 0.4f);
  EXPECT_EQ(rgb.r, 0.4f);
  EXPECT_EQ(rgb.b, 0.4f);
}

TEST(PsdColorTest, PureRedFromHsl) {
  PsdRgb rgb = hslToRgb(0.0f, 1.0f, 0.5f);
  EXPECT_EQ(rgb.r, 1.0f);
  EXPECT_EQ(rgb.g, 0.0f);
  EXPECT_EQ(rgb.b, 0.0f);
}

TEST(PsdColorTest, CmykMultipliesTheInvertedInks) {
  PsdRgb white = cmykToRgb(1, 1, 1, 1);
  EXPECT_EQ(white.r, 1.0f);
  // Each output is its ink times k: 0.5 x 0.5, 1 x 0.5 and 0 x 0.5.
  PsdRgb mixed = cmykToRgb(0.5f, 1.0f, 0.0f, 0.5f);
  EXPECT_EQ(mixed.r, 0.25f);
  EXPECT_EQ(mixed.g, 0.5f);
  EXPECT_EQ(mixed.b, 0.0f);
}

TEST(PsdColorTest, LabWhiteBlackAndRed) {
  PsdRgb white = labToRgb(100, 0, 0);
  EXPECT_NEAR(white.r, 1.0f, 1e-3f);
  EXPECT_NEAR(white.g, 1.0f, 1e-3f);
  EXPECT_NEAR(white.b, 1.0f, 1e-3f);
  PsdRgb black = labToRgb(0, 0, 0);
  EXPECT_NEAR(black.r, 0.0f, 1e-3f);
  // Lab of sRGB red; the wider tolerance allows for the rounded input values.
  PsdRgb red = labToRgb(53.24f, 80.09f, 67.2f);
  EXPECT_NEAR(red.r, 1.0f, 5e-3f);
  EXPECT_NEAR(red.g, 0.0f, 5e-3f);
  EXPECT_NEAR(red.b, 0.0f, 5e-3f);
}

struct ConverterCase {
  int mode;
  uint8_t source[4];
  uint8_t expected[3];
};

TEST(PsdColorModeTest, ConvertersTurnEachModeIntoRgb) {
  // Only entry 5 of each third of the table is set, so the indexed and duotone cases pass only by
  // reading offsets 5, 261 and 517.
  uint8_t table[768] = {};
  table[5] = 10;
  table[256 + 5] = 20;
  table[512 + 5] = 30;
  // The second CMYK case has k 0, which makes any ink black. Lab with an L byte of 0 lands on f =
  // 16/116, in the linear part of the inverse, and gives 0.
  const ConverterCase cases[] = {
      {psdGrayscale, {77}, {77, 77, 77}},
      {psdIndexed, {5}, {10, 20, 30}},
      {psdRgb, {1, 2, 3}, {1, 2, 3}},
      {psdCmyk, {255, 255, 255, 255}, {255, 255, 255}},
      {psdCmyk, {255, 0, 255, 0}, {0, 0, 0}},
      {psdCmyk, {255, 255, 0, 255}, {255, 255, 0}},
      {psdDuotone, {5}, {10, 20, 30}},
      {psdLab, {255, 128, 128}, {255, 254, 255}},  // the matrix gives green just below 1
      {psdLab, {0, 128, 128}, {0, 0, 0}},
  };
  for (const ConverterCase& c : cases) {
    uint8_t rgb[3] = {};
    PsdColorConverter convert = psdColorConverter(c.mode);
    ASSERT_NE(convert, nullptr) << c.mode;
    convert(c.source, table, rgb);
    EXPECT_EQ(rgb[0], c.expected[0]) << c.mode;
    EXPECT_EQ(rgb[1], c.expected[1]) << c.mode;
    EXPECT_EQ(rgb[2], c.expected[2]) << c.mode;
  }
  uint8_t grey[3];
  const uint8_t source[1] = {90};
  psdColorConverter(psdDuotone)(source, nullptr, grey);  // duotone without its table reads as grey
  EXPECT_EQ(grey[2], 90);
  EXPECT_EQ(psdColorConverter(psdBitmap), nullptr);
  EXPECT_EQ(psdColorConverter(psdMultichannel), nullptr);
  EXPECT_EQ(psdColorChannelCount(psdCmyk), 4);
  EXPECT_EQ(psdColorChannelCount(psdLab), 3);
  // Mode 5 has no case in psdColorChannelCount and so counts no channels.
  EXPECT_EQ(psdColorChannelCount(5), 0);
}

}  // namespace
