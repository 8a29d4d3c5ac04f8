// Spectra and their colour: a spectrum's value by wavelength, its CIE XYZ and the RGB of an XYZ.
#pragma once

#include <kelocore.h>

namespace KUtils {

class Spectrum {
 public:
  virtual ~Spectrum() = default;
  // The value at a wavelength in nanometres.
  virtual float sample(float lambda) const = 0;
};

// count values spread evenly from start (the first) to end (the last), read linearly between neighbours; 0 outside
// [start, end).
class RegularSpectrum : public Spectrum {
 public:
  RegularSpectrum(float start, float end, int count, const float* values)
      : start_(start), end_(end), count_(count), values_(values) {}
  float sample(float lambda) const override;

 private:
  float start_, end_;
  int count_;
  const float* values_;  // not owned
};

struct XYZ {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The spectrum's colour against the colour-matching functions, 71 samples from 360 nm in steps of 5 nm.
XYZ spectrumToXYZ(const Spectrum& spectrum);
// The colour of a flat spectrum of value 1.
XYZ whiteXYZ();
// RGB of the CIE 1931 primaries with equal-energy white.
Color xyzToRGB(const XYZ& xyz);

}  // namespace KUtils
