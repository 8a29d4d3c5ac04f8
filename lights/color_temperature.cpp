// Colour temperature to RGB.
#include "lights/color_temperature.h"

#include <cmath>

namespace KUtils {

namespace {

// The CIE 1964 10-degree observer rounded to two decimals, 360 nm to 715 nm every 5 nm (twelve values a line).
const ColorMatchingTable table = {
    360.0f,
    5.0f,
    {0, 0, 0, 0, 0, 0, 0, 0.01f, 0.02f, 0.04f, 0.08f, 0.14f,
     0.2f, 0.26f, 0.31f, 0.36f, 0.38f, 0.39f, 0.37f, 0.34f, 0.3f, 0.25f, 0.2f, 0.13f,
     0.08f, 0.04f, 0.02f, 0.01f, 0, 0.02f, 0.04f, 0.07f, 0.12f, 0.17f, 0.24f, 0.3f,
     0.38f, 0.45f, 0.53f, 0.62f, 0.71f, 0.79f, 0.88f, 0.95f, 1.01f, 1.07f, 1.12f, 1.13f,
     1.12f, 1.09f, 1.03f, 0.95f, 0.86f, 0.75f, 0.65f, 0.54f, 0.43f, 0.34f, 0.27f, 0.2f,
     0.15f, 0.11f, 0.08f, 0.06f, 0.04f, 0.03f, 0.02f, 0.01f, 0.01f, 0.01f, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.01f, 0.01f,
     0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.09f, 0.11f, 0.13f, 0.15f, 0.19f, 0.22f,
     0.25f, 0.3f, 0.34f, 0.4f, 0.46f, 0.53f, 0.61f, 0.69f, 0.76f, 0.82f, 0.88f, 0.92f,
     0.96f, 0.98f, 0.99f, 1, 1, 0.98f, 0.96f, 0.92f, 0.87f, 0.83f, 0.78f, 0.72f,
     0.66f, 0.59f, 0.53f, 0.46f, 0.4f, 0.34f, 0.28f, 0.23f, 0.18f, 0.14f, 0.11f, 0.08f,
     0.06f, 0.04f, 0.03f, 0.02f, 0.02f, 0.01f, 0.01f, 0.01f, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0.01f, 0.03f, 0.09f, 0.2f, 0.39f, 0.66f,
     0.97f, 1.28f, 1.55f, 1.8f, 1.97f, 2.03f, 1.99f, 1.9f, 1.75f, 1.55f, 1.32f, 1.03f,
     0.77f, 0.57f, 0.42f, 0.3f, 0.22f, 0.16f, 0.11f, 0.08f, 0.06f, 0.04f, 0.03f, 0.02f,
     0.01f, 0.01f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The forward matrix. The blue row of the inverse below is derived from it.
const ColorMatrix rgbToXyz = {
    {0.488718f, 0.31068f, 0.200602f},
    {0.176204f, 0.812985f, 0.0108109f},
    {0.0f, 0.0102048f, 0.989795f},
};

struct XyzToRgb {
  ColorMatrix m;

  // The R and G rows are fixed; the B row is the last row of the forward matrix's inverse, its cofactors over its
  // determinant.
  XyzToRgb()
      : m{{2.3706727f, -0.9000386f, -0.47063425f},
          {-0.5138832f, 1.4253021f, 0.08858115f},
          {0.0f, 0.0f, 0.0f}} {
    const ColorMatrix& a = rgbToXyz;
    // Determinant by cofactor expansion along the first row.
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                      a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // Row 2 of the inverse is the cofactors of the forward matrix's column 2, transposed, over the
    // determinant. With it, the blue row times rgbToXyz gives (0, 0, 1) up to rounding.
    m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    m[2][1] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]) / det;
    m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
  }
};

// Defined after rgbToXyz in the same file, so that matrix is already initialised when this
// constructor reads it.
const XyzToRgb xyzToRgb;

}  // namespace

// Each accessor returns a reference to a namespace-scope object that lives for the whole program.
const ColorMatchingTable& colorMatchingTable() { return table; }
const ColorMatrix& xyzToRgbMatrix() { return xyzToRgb.m; }
const ColorMatrix& rgbToXyzMatrix() { return rgbToXyz; }

Color temperatureToRGB(float kelvin) {
  const double k = 1.3806504e-23, hc = 1.9864455003959036e-25, c1 = 3.7417712843186317e-16;
  // NaN fails the comparison and is raised too.
  const float t = kelvin >= minColorTemperature ? kelvin : minColorTemperature;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  for (int i = 0; i < ColorMatchingTable::usedRows; ++i) {
    // The wavelength in metres: row i is startNm + stepNm x i nanometres, 360e-9 m at row 0.
    const float l = (table.startNm + table.stepNm * float(i)) * 1e-9f;
    const double l5 = double(l) * l * l * l * l;
    // Planck's law of blackbody spectral exitance at wavelength l and temperature t, with its
    // exponential and fifth power evaluated in double.
    const float exitance = float(c1 / (l5 * (std::exp(hc / (k * t * double(l))) - 1.0)));
    x += table.x[i] * exitance;
    y += table.y[i] * exitance;
    z += table.z[i] * exitance;
  }
  // The sums become a Riemann sum with the row spacing as width. The absolute scale is discarded
  // by the normalisation below.
  x *= table.stepNm;
  y *= table.stepNm;
  z *= table.stepNm;
  const ColorMatrix& m = xyzToRgb.m;
  Color rgb(m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z);
  // Dividing by the channels' mean leaves r + g + b = 3, so only the colour, not the brightness,
  // depends on the temperature.
  return rgb / ((rgb.r + rgb.g + rgb.b) / 3.0f);
}

}  // namespace KUtils
