#include "bitmaps/pixels/pixel_types.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void storeColorRow(RGB32Bmp* target, const AColor* colors, int count) {
  int i = 0;
#if defined(__SSE2__)
  // encodeChannel on four channels at once: max and min take their second operand for NaN, as the
  // scalar tests do, and truncation matches the scalar conversion on 0 .. 255.
  const __m128 scale = _mm_set1_ps(256.0f), zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
  auto encode = [&](const AColor& c) {
    const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(&c.r), scale);
    const __m128i bytes = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, zero), top));
    return _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 0, 1, 2));  // lanes b, g, r, a: 0xAARRGGBB in memory
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i low = _mm_packs_epi32(encode(colors[i]), encode(colors[i + 1]));
    const __m128i high = _mm_packs_epi32(encode(colors[i + 2]), encode(colors[i + 3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i)
    target[i].setColor(colors[i]);
}

}  // namespace KUtils
