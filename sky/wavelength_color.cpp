// Spectra and their colour.
#include "sky/wavelength_color.h"

namespace KUtils {

namespace {

// Index i of each table is the sample at 360 + 5 i nm, so index 70 is the sample at 710 nm.
constexpr int cmfCount = 71;

const float cmfX[cmfCount] = {0,    0,    0,    0,    0,    0,    0,    0.01, 0.02, 0.04, 0.08, 0.14, 0.2,  0.26, 0.31,
                              0.36, 0.38, 0.39, 0.37, 0.34, 0.3,  0.25, 0.2,  0.13, 0.08, 0.04, 0.02, 0.01, 0,    0.02,
                              0.04, 0.07, 0.12, 0.17, 0.24, 0.3,  0.38, 0.45, 0.53, 0.62, 0.71, 0.79, 0.88, 0.95, 1.01,
                              1.07, 1.12, 1.13, 1.12, 1.09, 1.03, 0.95, 0.86, 0.75, 0.65, 0.54, 0.43, 0.34, 0.27, 0.2,
                              0.15, 0.11, 0.08, 0.06, 0.04, 0.03, 0.02, 0.01, 0.01, 0.01, 0};
const float cmfY[cmfCount] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0.01, 0.01, 0.02, 0.03, 0.04,
                              0.05, 0.06, 0.07, 0.09, 0.11, 0.13, 0.15, 0.19, 0.22, 0.25, 0.3,  0.34, 0.4,  0.46, 0.53,
                              0.61, 0.69, 0.76, 0.82, 0.88, 0.92, 0.96, 0.98, 0.99, 1,    1,    0.98, 0.96, 0.92, 0.87,
                              0.83, 0.78, 0.72, 0.66, 0.59, 0.53, 0.46, 0.4,  0.34, 0.28, 0.23, 0.18, 0.14, 0.11, 0.08,
                              0.06, 0.04, 0.03, 0.02, 0.02, 0.01, 0.01, 0.01, 0,    0,    0};
// Only the leading entries are listed; the language zero-initialises the rest of the 71.
const float cmfZ[cmfCount] = {0,    0,    0,    0,    0,    0,    0.01, 0.03, 0.09, 0.2,  0.39, 0.66, 0.97, 1.28, 1.55,
                              1.8,  1.97, 2.03, 1.99, 1.9,  1.75, 1.55, 1.32, 1.03, 0.77, 0.57, 0.42, 0.3,  0.22, 0.16,
                              0.11, 0.08, 0.06, 0.04, 0.03, 0.02, 0.01, 0.01};

class FlatSpectrum : public Spectrum {
 public:
  // The value is 1 across [0, 1000) nm, which covers every wavelength spectrumToXYZ samples (360
  // to 710 nm).
  float sample(float lambda) const override { return lambda >= 0.0f && lambda < 1000.0f ? 1.0f : 0.0f; }
};

}  // namespace

float RegularSpectrum::sample(float lambda) const {
  // When start equals end, every lambda is either below start or not below end, so this test also
  // keeps the division below from being a division by zero.
  if (lambda < start_ || lambda >= end_ || count_ < 2)
    return 0.0f;
  // Gives the position in samples. With start 400, end 600, count 3 and values {1, 3, 7}, lambda
  // 450 gives x = 50 · 2 / 200 = 0.5, so i = 0, f = 0.5 and the result is 1 · 0.5 + 3 · 0.5 = 2.
  const float x = (lambda - start_) * float(count_ - 1) / (end_ - start_);
  const int i = int(x);
  // Catches rounding that would push i past the last pair, so values_[i + 1] stays within the
  // count.
  if (i < 0 || i > count_ - 2)
    return 0.0f;
  const float f = x - float(i);
  return values_[i] * (1.0f - f) + values_[i + 1] * f;
}

XYZ spectrumToXYZ(const Spectrum& spectrum) {
  XYZ out;
  for (int i = 0; i < cmfCount; ++i) {
    const float s = spectrum.sample(360.0f + 5.0f * float(i));
    out.x += cmfX[i] * s;
    out.y += cmfY[i] * s;
    out.z += cmfZ[i] * s;
  }
  // Each sum is scaled by the 5 nm step, so a flat spectrum of 1 yields five times each table's
  // sum.
  out.x *= 5.0f;
  out.y *= 5.0f;
  out.z *= 5.0f;
  return out;
}

XYZ whiteXYZ() { return spectrumToXYZ(FlatSpectrum()); }

Color xyzToRGB(const XYZ& c) {
  return Color(2.3706727f * c.x - 0.9000386f * c.y - 0.47063425f * c.z,
               -0.5138832f * c.x + 1.4253021f * c.y + 0.08858115f * c.z,
               0.0052981423f * c.x - 0.014694885f * c.y + 1.0093969f * c.z);
}

}  // namespace KUtils
