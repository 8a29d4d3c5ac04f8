/*
 * Packs a colour into one shared-exponent word, clamping unusable channels to zero.
 */
#include "fastsss/sample_packing.h"

#include <algorithm>
#include <cmath>

namespace {

double packable(float x) { return std::isfinite(x) && x > 0.0f ? double(x) : 0.0; }

}  // namespace

uint32_t packSampleColor(const KUtils::Color& c) {
  const double r = packable(c.r), g = packable(c.g), b = packable(c.b);
  const double m = std::max({r, g, b});
  if (m < 1e-32)
    return 0;
  int e = 0;
  const double f = std::frexp(m, &e);
  // scale equals 128 / 2^e. For (0.75, 0, 0), e = 0 gives a scale of 128, a red byte of 96 and an
  // exponent byte of 128.
  const double scale = f * 128.0 / m;
  const auto byte = [scale](double x) { return uint32_t(x * scale) & 0xffu; };
  return byte(r) | byte(g) << 8 | byte(b) << 16 | (uint32_t(e + 128) & 0xffu) << 24;
}
