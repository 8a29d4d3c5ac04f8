/*
 * Tests PixelSamples and finitePixel. Each table case adds its samples in order to a fresh
 * PixelSamples, counts how many add reports as black, and compares the mean pixel exactly with the
 * expected colour. The second test feeds finitePixel finite and non-finite values.
 */
#include "platform/kelorender/finite_pixels.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace KUtils {
namespace {

// Negated for the -inf cases.
constexpr float inf = std::numeric_limits<float>::infinity();

// The three arguments of one add call.
struct Sample {
  Color color, weight;
  float alpha;
};

// A sample with a value that is not finite counts as black beside the finite ones, its alpha where finite; finite
// samples give the pixel they always gave, to the bit, and a sum beyond the floats gives the largest float.
TEST(PixelSamples, AddUpToAFinitePixel) {
  const Color one(1.0f);
  const struct {
    const char* name;
    std::vector<Sample> samples;
    Color filter;
    // Compared with EXPECT_EQ, so the finite case spells out the same float operations pixel
    // performs: (0.1 + 0.63) * 0.8 / 2 for red, and alpha 1.5 / 2 = 0.75.
    AColor expected;
    // How many add calls return false.
    int blackSamples;
  } cases[] = {
      {"finite", {{Color(0.1f, 0.2f, 0.3f), one, 1.0f}, {Color(0.7f, 0.5f, 0.2f), Color(0.9f), 0.5f}}, Color(0.8f),
       AColor((0.1f + 0.7f * 0.9f) * 0.8f / 2.0f, (0.2f + 0.5f * 0.9f) * 0.8f / 2.0f,
              (0.3f + 0.2f * 0.9f) * 0.8f / 2.0f, 0.75f),
       0},
      {"NaN beside finite", {{Color(0.5f), one, 1.0f}, {Color(NAN, 0.5f, 0.5f), one, 1.0f}}, one,
       AColor(0.25f, 0.25f, 0.25f, 1.0f), 1},
      {"infinite beside finite", {{Color(0.5f), one, 1.0f}, {Color(0.5f, inf, 0.5f), one, 0.0f}}, one,
       AColor(0.25f, 0.25f, 0.25f, 0.5f), 1},
      {"-inf beside finite", {{Color(0.5f), one, 1.0f}, {Color(0.5f, 0.5f, -inf), one, 1.0f}}, one,
       AColor(0.25f, 0.25f, 0.25f, 1.0f), 1},
      {"NaN weight", {{Color(0.5f), one, 1.0f}, {Color(0.5f), Color(NAN), 1.0f}}, one,
       AColor(0.25f, 0.25f, 0.25f, 1.0f), 1},
      {"NaN alpha", {{Color(0.5f), one, 1.0f}, {Color(0.5f), one, NAN}}, one, AColor(0.25f, 0.25f, 0.25f, 0.5f), 1},
      {"sum beyond the floats", {{Color(FLT_MAX), one, 1.0f}, {Color(FLT_MAX, FLT_MAX, -FLT_MAX), one, 1.0f}}, one,
       AColor(FLT_MAX, FLT_MAX, 0.0f, 1.0f), 0},
      {"weighted beyond the floats", {{Color(FLT_MAX), Color(3.0f), 1.0f}, {Color(0.0f), one, 1.0f}}, one,
       AColor(FLT_MAX, FLT_MAX, FLT_MAX, 1.0f), 0},
      {"filtered beyond the floats", {{Color(FLT_MAX), one, 1.0f}}, Color(2.0f, 0.5f, -2.0f),
       AColor(FLT_MAX, FLT_MAX / 2, -FLT_MAX, 1.0f), 0},
      {"a lens filter that is not finite", {{Color(0.5f), one, 1.0f}}, Color(NAN, inf, 1.0f),
       AColor(0.0f, FLT_MAX, 0.5f, 1.0f), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PixelSamples pixel;
    int black = 0;
    for (const Sample& s : c.samples)
      black += pixel.add(s.color, s.weight, s.alpha) ? 0 : 1;
    EXPECT_EQ(black, c.blackSamples);
    // The sample count divides the sums. In "NaN beside finite" the bad sample adds only its
    // alpha, so colour is 0.5 / 2 = 0.25 and alpha 2 / 2 = 1. In "sum beyond the floats" red
    // overflows to inf in float, so the double sum gives 2 * FLT_MAX / 2 = FLT_MAX. Blue cancels
    // to 0.
    const AColor p = pixel.pixel(int(c.samples.size()), c.filter);
    // Prints the components, which gtest cannot show for AColor.
    EXPECT_EQ(p, c.expected) << p.r << " " << p.g << " " << p.b << " " << p.a;
  }
}

TEST(FinitePixel, KeepsFiniteValuesAndHoldsTheOthersIn) {
  // FLT_MAX and negative values are finite and pass unchanged.
  EXPECT_EQ(finitePixel(AColor(0.25f, -3.0f, FLT_MAX, 1.0f)), AColor(0.25f, -3.0f, FLT_MAX, 1.0f));
  // NaN goes to 0 in alpha as well as colour; infinities of either sign go to FLT_MAX of that
  // sign.
  EXPECT_EQ(finitePixel(AColor(NAN, inf, -inf, NAN)), AColor(0.0f, FLT_MAX, -FLT_MAX, 0.0f));
}

}  // namespace
}  // namespace KUtils
