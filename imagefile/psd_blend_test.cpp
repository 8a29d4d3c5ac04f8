/*
 * Checks the blend table end to end. Each case looks up a row by its four-character key, calls
 * that row's function on a backdrop and a source pixel, and compares all four result channels.
 * Opaque cases show each mode's own term, and the hue, saturation and luminosity cases show which
 * pixel supplies which component. The alpha cases show how partial coverage mixes the backdrop,
 * the source and the term, and separate tests pin the key lookup and the byte conversion.
 */
#include "imagefile/psd_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Absolute error allowed per channel, enough for float rounding in each mode's arithmetic,
// including the square root of "sLit".
constexpr float tolerance = 1e-5f;

struct BlendCase {
  const char* key;
  PsdPixel backdrop, source;
  PsdPixel expected;
};

class PsdBlendTest : public testing::TestWithParam<BlendCase> {};

TEST_P(PsdBlendTest, GivesTheModesResult) {
  const BlendCase& c = GetParam();
  PsdPixel out;
  // out starts as all zeros, so a channel that the function leaves unset fails against any
  // non-zero expectation.
  psdBlendFunction(psdBlendRow(c.key))(c.backdrop, c.source, out);
  EXPECT_NEAR(out.r, c.expected.r, tolerance) << c.key;
  EXPECT_NEAR(out.g, c.expected.g, tolerance) << c.key;
  EXPECT_NEAR(out.b, c.expected.b, tolerance) << c.key;
  EXPECT_NEAR(out.a, c.expected.a, tolerance) << c.key;
}

// Names keep only the key's letters and digits ("mul " gives "mul") and add the case index,
// because keys such as "sat " and "mul " appear more than once in one suite and names must differ.
std::string caseName(const testing::TestParamInfo<BlendCase>& info) {
  std::string name;
  for (const char* p = info.param.key; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p)))
      name += *p;
  return name + "_" + std::to_string(info.index);
}

// With both alphas 1 the result is the mode's term B itself.
const PsdPixel bd{0.25f, 0.5f, 0.75f, 1.0f};
const PsdPixel src{0.5f, 0.75f, 0.25f, 1.0f};

// Worked example for "over": a backdrop channel at or below one half gives 2 Cb Cs, so red is 2 x
// 0.25 x 0.5 = 0.25, while blue's backdrop of 0.75 gives 1 - 2 x 0.25 x 0.75 = 0.625. Terms past
// the range are held to it, so "idiv" red, 1 - 0.75 / 0.5 = -0.5, gives 0. The unknown key "abcd"
// gives the normal result.
INSTANTIATE_TEST_SUITE_P(
    OpaquePixels, PsdBlendTest,
    testing::Values(BlendCase{"norm", bd, src, {0.5f, 0.75f, 0.25f, 1}},
                    BlendCase{"dark", bd, src, {0.25f, 0.5f, 0.25f, 1}},
                    BlendCase{"mul ", bd, src, {0.125f, 0.375f, 0.1875f, 1}},
                    BlendCase{"idiv", bd, src, {0.0f, 1.0f / 3.0f, 0.0f, 1}},
                    BlendCase{"lbrn", bd, src, {0.0f, 0.25f, 0.0f, 1}},
                    BlendCase{"dkCl", bd, src, {0.25f, 0.5f, 0.75f, 1}},
                    BlendCase{"lite", bd, src, {0.5f, 0.75f, 0.75f, 1}},
                    BlendCase{"scrn", bd, src, {0.625f, 0.875f, 0.8125f, 1}},
                    BlendCase{"div ", bd, src, {0.5f, 1.0f, 1.0f, 1}},
                    BlendCase{"lddg", bd, src, {0.75f, 1.0f, 1.0f, 1}},
                    BlendCase{"lgCl", bd, src, {0.5f, 0.75f, 0.25f, 1}},
                    BlendCase{"over", bd, src, {0.25f, 0.75f, 0.625f, 1}},
                    BlendCase{"sLit", bd, src, {0.25f, 0.25f + 0.5f * std::sqrt(0.5f), 0.65625f, 1}},
                    BlendCase{"hLit", bd, src, {0.25f, 0.75f, 0.375f, 1}},
                    BlendCase{"vLit", bd, src, {0.25f, 1.0f, 0.5f, 1}},
                    BlendCase{"lLit", bd, src, {0.25f, 1.0f, 0.25f, 1}},
                    BlendCase{"pLit", bd, src, {0.25f, 0.5f, 0.5f, 1}},
                    BlendCase{"hMix", bd, src, {0.0f, 1.0f, 1.0f, 1}},
                    BlendCase{"diff", bd, src, {0.25f, 0.25f, 0.5f, 1}},
                    BlendCase{"smud", bd, src, {0.5f, 0.5f, 0.625f, 1}},
                    // Both pixels have saturation and lightness one half: hue and colour give the source,
                    // saturation and luminosity the backdrop.
                    BlendCase{"hue ", bd, src, {0.5f, 0.75f, 0.25f, 1}},
                    BlendCase{"sat ", bd, src, {0.25f, 0.5f, 0.75f, 1}},
                    BlendCase{"colr", bd, src, {0.5f, 0.75f, 0.25f, 1}},
                    BlendCase{"lum ", bd, src, {0.25f, 0.5f, 0.75f, 1}},
                    BlendCase{"abcd", bd, src, {0.5f, 0.75f, 0.25f, 1}}),
    caseName);

// Pure red has lightness one half too, so each mode's result shows which pixel lent hue and
// saturation.
const PsdPixel grey{0.5f, 0.5f, 0.5f, 1.0f};
const PsdPixel red{1.0f, 0.0f, 0.0f, 1.0f};

// The grey backdrop has hue 0, so "sat " puts red's full saturation on it and gives red. In the
// half-alpha case ab (1 - as) Cb is 0.25 for every channel, plus as B of 0.5 for red and 0 for
// green and blue, with ar = 1.
INSTANTIATE_TEST_SUITE_P(
    HueSaturationLuminosity, PsdBlendTest,
    testing::Values(BlendCase{"hue ", grey, red, {0.5f, 0.5f, 0.5f, 1}},  // the grey backdrop has no saturation
                    BlendCase{"sat ", grey, red, {1.0f, 0.0f, 0.0f, 1}},
                    BlendCase{"colr", grey, red, {1.0f, 0.0f, 0.0f, 1}},
                    BlendCase{"lum ", grey, red, {0.5f, 0.5f, 0.5f, 1}},
                    // Rows 20-23 mix without the source colour: k (ab (1 - as) Cb + as B).
                    BlendCase{"sat ", grey, {1, 0, 0, 0.5f}, {0.75f, 0.25f, 0.25f, 1}}),
    caseName);

// Result alpha is as + ab (1 - as). In the last case that is 0.5 + 0.5 x 0.5 = 0.75, and each of
// the three colour terms weighs 0.25, so dividing by 0.75 divides their sum by 3.
INSTANTIATE_TEST_SUITE_P(
    AlphaMixing, PsdBlendTest,
    testing::Values(
        // Half a source over an opaque backdrop: half of each.
        BlendCase{"norm", bd, {0.5f, 0.75f, 0.25f, 0.5f}, {0.375f, 0.625f, 0.5f, 1}},
        // Onto a transparent backdrop the source comes through with its own alpha.
        BlendCase{"mul ", {0.25f, 0.5f, 0.75f, 0}, {0.5f, 0.75f, 0.25f, 0.5f}, {0.5f, 0.75f, 0.25f, 0.5f}},
        // Nothing over nothing stays nothing.
        BlendCase{"scrn", {0.25f, 0.5f, 0.75f, 0}, {0.5f, 0.75f, 0.25f, 0}, {0, 0, 0, 0}},
        // Both half transparent: ar = 0.75, colour = (0.25 Cb + 0.25 Cs + 0.25 B) / 0.75.
        BlendCase{"mul ", {0.25f, 0.5f, 0.75f, 0.5f}, {0.5f, 0.75f, 0.25f, 0.5f},
                  {(0.25f + 0.5f + 0.125f) / 3, (0.5f + 0.75f + 0.375f) / 3, (0.75f + 0.25f + 0.1875f) / 3, 0.75f}}),
    caseName);

// "pass" and "abcd" are not in the table and fall back to row 0, like "norm"; "smud" and "lum "
// pin rows 19 and 23 near and at the end of the 24.
TEST(PsdBlendTableTest, KeysFindTheirRowsAndUnknownKeysBlendAsNormal) {
  EXPECT_EQ(psdBlendRow("norm"), 0);
  EXPECT_EQ(psdBlendRow("smud"), 19);
  EXPECT_EQ(psdBlendRow("lum "), 23);
  EXPECT_EQ(psdBlendRow("pass"), 0);
  EXPECT_EQ(psdBlendRow("abcd"), 0);
}

// 0.5 x 255 = 127.5 truncates to 127; NaN fails both comparisons in psdByteFromUnit and so comes
// out 0.
TEST(PsdBlendTableTest, BytesAreTruncatedAndHeldToTheRange) {
  EXPECT_EQ(psdByteFromUnit(1.0f), 255);
  EXPECT_EQ(psdByteFromUnit(0.5f), 127);
  EXPECT_EQ(psdByteFromUnit(1.5f), 255);
  EXPECT_EQ(psdByteFromUnit(-0.5f), 0);
  EXPECT_EQ(psdByteFromUnit(NAN), 0);
}

}  // namespace
