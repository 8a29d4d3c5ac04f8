#include "bitmaps/pixel_types.h"

#include <algorithm>
#include <cmath>

namespace KUtils {

namespace {

// Negative channels and NaN have no shared-exponent form: they store as zero.
float nonNegative(float v) { return v > 0.0f ? v : 0.0f; }

}  // namespace

void RGBE32Bmp::setColor(const AColor& c) {
  const float red = nonNegative(c.r), green = nonNegative(c.g), blue = nonNegative(c.b);
  const float m = std::max(red, std::max(green, blue));
  if (m < 1e-32f) {
    r = g = b = e = 0;
    return;
  }
  int exponent = 0;
  const float mantissa = std::frexp(m, &exponent);
  float scale = mantissa * 256.0f / m;
  // Exponent bytes stop at 255: larger colours (and infinity) saturate at the largest stored value.
  if (!std::isfinite(m) || exponent > 127) {
    exponent = 127;
    scale = std::ldexp(1.0f, 8 - 127);
  }
  auto toByte = [scale](float v) { return static_cast<uint8_t>(std::min(v * scale, 255.0f)); };
  r = toByte(red), g = toByte(green), b = toByte(blue);
  e = static_cast<uint8_t>(exponent + 128);
}

AColor RGBE32Bmp::getColor() const {
  if (e == 0)
    return AColor(0.0f, 0.0f, 0.0f, 1.0f);
  const int exponent = static_cast<int>(e) - 136;
  return AColor(std::ldexp(static_cast<float>(r), exponent), std::ldexp(static_cast<float>(g), exponent),
                std::ldexp(static_cast<float>(b), exponent), 1.0f);
}

}  // namespace KUtils
