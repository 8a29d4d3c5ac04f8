// Vectors of bytewise bounds, as the vector forms gather them, folded into the bounds of their pixels.
#pragma once

#include <immintrin.h>

#include "bitmaps/pixels/packed_bounds.h"

namespace KUtils {

inline PackedBounds foldLanes(__m128i lows, __m128i highs) {
  lows = _mm_min_epu8(lows, _mm_shuffle_epi32(lows, _MM_SHUFFLE(1, 0, 3, 2)));
  lows = _mm_min_epu8(lows, _mm_shuffle_epi32(lows, _MM_SHUFFLE(2, 3, 0, 1)));
  highs = _mm_max_epu8(highs, _mm_shuffle_epi32(highs, _MM_SHUFFLE(1, 0, 3, 2)));
  highs = _mm_max_epu8(highs, _mm_shuffle_epi32(highs, _MM_SHUFFLE(2, 3, 0, 1)));
  return PackedBounds{static_cast<uint32_t>(_mm_cvtsi128_si32(lows)), static_cast<uint32_t>(_mm_cvtsi128_si32(highs))};
}

__attribute__((target("avx2"))) inline PackedBounds foldLanes256(__m256i lows, __m256i highs) {
  return foldLanes(_mm_min_epu8(_mm256_castsi256_si128(lows), _mm256_extracti128_si256(lows, 1)),
                   _mm_max_epu8(_mm256_castsi256_si128(highs), _mm256_extracti128_si256(highs, 1)));
}

}  // namespace KUtils
