/*
 * Finds the unsigned minimum and maximum of each byte position over a run of packed pixels, giving
 * per-channel bounds that need not belong to any single pixel. The AVX2 form takes 16 pixels a
 * step and passes its remainder to the SSE2 form, which takes 4 a step and passes the rest to the
 * plain loop. packedBounds chooses between AVX2 and SSE2 once.
 */
#include "bitmaps/pixels/packed_bounds.h"

#include <immintrin.h>

#include "bitmaps/pixels/packed_bounds_lanes.h"

namespace KUtils {
namespace packed_bounds_forms {

PackedBounds plain(const uint32_t* argb, int count) {
  PackedBounds bounds;
  for (int i = 0; i < count; ++i)
    bounds.include(argb[i]);
  return bounds;
}

PackedBounds sse2(const uint32_t* argb, int count) {
  // The lows start as all ones and the highs as zero, so the first pixels' bytes replace them.
  __m128i lows = _mm_set1_epi32(-1), highs = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + i));
    lows = _mm_min_epu8(lows, pixels);
    highs = _mm_max_epu8(highs, pixels);
  }
  PackedBounds bounds = foldLanes(lows, highs);
  if (i < count)
    bounds.include(plain(argb + i, count - i));
  return bounds;
}

// Sixteen pixels a step in two independent pairs of bounds, so that no step waits for the last.
__attribute__((target("avx2"))) PackedBounds avx2(const uint32_t* argb, int count) {
  __m256i lows0 = _mm256_set1_epi32(-1), lows1 = lows0;
  __m256i highs0 = _mm256_setzero_si256(), highs1 = highs0;
  int i = 0;
  // For 23 pixels, 16 are taken here, 4 in sse2 and 3 in plain.
  for (; i + 16 <= count; i += 16) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(argb + i));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(argb + i + 8));
    lows0 = _mm256_min_epu8(lows0, first), highs0 = _mm256_max_epu8(highs0, first);
    lows1 = _mm256_min_epu8(lows1, second), highs1 = _mm256_max_epu8(highs1, second);
  }
  const __m256i lows = _mm256_min_epu8(lows0, lows1), highs = _mm256_max_epu8(highs0, highs1);
  PackedBounds bounds = foldLanes256(lows, highs);
  if (i < count)
    bounds.include(sse2(argb + i, count - i));
  return bounds;
}

bool avx2Available() { return __builtin_cpu_supports("avx2"); }

}  // namespace packed_bounds_forms

PackedBounds packedBounds(const uint32_t* argb, int count) {
  // C++ initialises this function-local static once, on the first call, even when callers arrive
  // at the same time.
  static const auto form = packed_bounds_forms::avx2Available() ? packed_bounds_forms::avx2 : packed_bounds_forms::sse2;
  return form(argb, count);
}

}  // namespace KUtils
