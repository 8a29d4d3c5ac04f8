// The picture's pixels, finite.
#include "finite_pixels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace KUtils {

namespace {

bool finite(const Color& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b); }

// NaN as 0; beyond the largest float the largest float, of its sign.
float finiteValue(double v) { return std::isnan(v) ? 0.0f : float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX))); }

// The float value where it is finite, else the value the double sum gives.
float finiteMean(float narrow, double wide, float scale, int samples) {
  return std::isfinite(narrow) ? narrow : finiteValue(wide * scale / samples);
}

}  // namespace

bool PixelSamples::add(const Color& color, const Color& weight, float alpha) {
  const bool alphaFinite = std::isfinite(alpha);
  if (alphaFinite) {
    sum_.a += alpha;
    wideSum_[3] += alpha;
  }
  if (!finite(color) || !finite(weight) || !alphaFinite)
    return false;
  const Color weighted = color * weight;
  sum_.r += weighted.r;
  sum_.g += weighted.g;
  sum_.b += weighted.b;
  for (int i = 0; i < 3; ++i)
    wideSum_[i] += double(color[i]) * weight[i];
  return true;
}

AColor PixelSamples::pixel(int samples, const Color& filter) const {
  const Color mean = sum_.color() * filter / float(samples);
  return AColor(finiteMean(mean.r, wideSum_[0], filter.r, samples), finiteMean(mean.g, wideSum_[1], filter.g, samples),
                finiteMean(mean.b, wideSum_[2], filter.b, samples),
                finiteMean(sum_.a / float(samples), wideSum_[3], 1.0f, samples));
}

AColor finitePixel(const AColor& pixel) {
  return AColor(finiteValue(pixel.r), finiteValue(pixel.g), finiteValue(pixel.b), finiteValue(pixel.a));
}

}  // namespace KUtils
