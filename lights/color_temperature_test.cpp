/*
 * Checks temperatureToRGB in four ways. It is compared with a double-precision reference over ten
 * temperatures, and with three rounded known colours whose channels average 1. The test also
 * checks that xyzToRgbMatrix inverts rgbToXyzMatrix, and that temperatures below the minimum, or
 * NaN, give exactly the minimum's colour.
 */
#include "lights/color_temperature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KUtils {
namespace {

// The conversion worked out in double precision from first principles: Planck's law from h, c and k, and the
// XYZ to RGB matrix by inverting the primaries with Gauss-Jordan elimination.
struct Rgb {
  double r, g, b;
};

// Builds the augmented matrix [in | I] and, column by column, moves the row with the largest
// magnitude up, divides it by its pivot and clears that column from the other rows, which leaves
// the inverse in the right half.
void invert(const ColorMatrix& in, double out[3][3]) {
  double a[3][6];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 6; ++j)
      a[i][j] = j < 3 ? in[i][j] : (j - 3 == i ? 1.0 : 0.0);
  for (int col = 0; col < 3; ++col) {
    // Choosing the largest magnitude avoids dividing by a small pivot; a singular input leaves a
    // zero pivot and non-finite entries.
    int pivot = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
        pivot = r;
    for (int j = 0; j < 6; ++j)
      std::swap(a[col][j], a[pivot][j]);
    const double p = a[col][col];
    for (int j = 0; j < 6; ++j)
      a[col][j] /= p;
    for (int r = 0; r < 3; ++r)
      if (r != col) {
        const double f = a[r][col];
        for (int j = 0; j < 6; ++j)
          a[r][j] -= f * a[col][j];
      }
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[i][j] = a[i][j + 3];
}

Rgb referenceColor(double kelvin) {
  // Planck's constant, the speed of light and Boltzmann's constant in SI units.
  const double h = 6.62606896e-34, c = 299792458.0, k = 1.3806504e-23;
  const ColorMatchingTable& t = colorMatchingTable();
  double x = 0, y = 0, z = 0;
  for (int i = 0; i < ColorMatchingTable::usedRows; ++i) {
    // Row i is at 360 + 5i nm in metres: i = 70, the last used row, gives 710 nm.
    const double l = (360.0 + 5.0 * i) * 1e-9;
    // expm1 keeps the denominator's digits when hc/(lambda k T) is small, at long wavelengths and
    // high temperatures.
    const double m = 2.0 * M_PI * h * c * c / std::pow(l, 5.0) / std::expm1(h * c / (l * k * kelvin));
    x += t.x[i] * m;
    y += t.y[i] * m;
    z += t.z[i] * m;
  }
  double inv[3][3];
  // Inverting the primaries here keeps the reference from reading the matrix under test.
  invert(rgbToXyzMatrix(), inv);
  Rgb rgb{inv[0][0] * x + inv[0][1] * y + inv[0][2] * z, inv[1][0] * x + inv[1][1] * y + inv[1][2] * z,
          inv[2][0] * x + inv[2][1] * y + inv[2][2] * z};
  // Dividing by the mean cancels the spectrum's absolute scale and the missing 5 nm step, so only
  // the colour's ratios are compared.
  const double mean = (rgb.r + rgb.g + rgb.b) / 3.0;
  return {rgb.r / mean, rgb.g / mean, rgb.b / mean};
}

TEST(ColorTemperature, MatchesAnIndependentComputation) {
  for (float kelvin : {1000.0f, 1500.0f, 2000.0f, 2856.0f, 4000.0f, 5500.0f, 6500.0f, 10000.0f, 20000.0f, 30000.0f}) {
    SCOPED_TRACE(kelvin);
    const Color got = temperatureToRGB(kelvin);
    const Rgb want = referenceColor(kelvin);
    // Relative 2e-5 plus 1e-6 absolute: a channel near 0 still gets a tolerance, and want.r = 2.0
    // allows 4.1e-5.
    EXPECT_NEAR(got.r, want.r, 2e-5 * std::fabs(want.r) + 1e-6);
    EXPECT_NEAR(got.g, want.g, 2e-5 * std::fabs(want.g) + 1e-6);
    EXPECT_NEAR(got.b, want.b, 2e-5 * std::fabs(want.b) + 1e-6);
  }
}

TEST(ColorTemperature, KnownColoursAndMeanOfOne) {
  struct Case {
    float kelvin;
    Color rgb;
  };
  // Each colour's channels are rounded to three decimals and sum to about 3, hence the 1e-3
  // tolerance.
  for (const Case& c : {Case{2000.0f, {2.084f, 0.782f, 0.134f}}, Case{6500.0f, {0.863f, 1.025f, 1.112f}},
                        Case{10000.0f, {0.637f, 0.986f, 1.376f}}}) {
    SCOPED_TRACE(c.kelvin);
    const Color got = temperatureToRGB(c.kelvin);
    EXPECT_NEAR(got.r, c.rgb.r, 1e-3);
    EXPECT_NEAR(got.g, c.rgb.g, 1e-3);
    EXPECT_NEAR(got.b, c.rgb.b, 1e-3);
    EXPECT_NEAR((got.r + got.g + got.b) / 3.0f, 1.0f, 1e-6);
  }
}

TEST(ColorTemperature, ComputedMatrixInvertsThePrimaries) {
  const ColorMatrix& inv = xyzToRgbMatrix();
  const ColorMatrix& fwd = rgbToXyzMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k)
        sum += double(inv[i][k]) * fwd[k][j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
    }
  // The computed row is the fixed one the tables were derived with.
  EXPECT_NEAR(inv[2][0], 0.0052981423f, 1e-7);
  EXPECT_NEAR(inv[2][1], -0.014694885f, 1e-7);
  EXPECT_NEAR(inv[2][2], 1.0093969f, 1e-6);
}

TEST(ColorTemperature, LowOrInvalidTemperaturesAreRaisedToTheMinimum) {
  const Color floor = temperatureToRGB(minColorTemperature);
  // The equality checks below compare against this colour, so it must be finite first.
  ASSERT_TRUE(std::isfinite(floor.r) && std::isfinite(floor.g) && std::isfinite(floor.b));
  EXPECT_GT(floor.b, 0.0f);
  // NaN is listed because any comparison with NaN is false, so a plain below-minimum test would
  // let it through.
  for (float kelvin : {-20.0f, 0.0f, 100.0f, 150.0f, 999.0f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(temperatureToRGB(kelvin), floor) << kelvin;
}

}  // namespace
}  // namespace KUtils
