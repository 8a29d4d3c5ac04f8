#include "imagefile/packed_row.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "bitmaps/pixels/packed_bounds_lanes.h"
#include "imagefile/byte_order.h"

using KUtils::PackedBounds;
using KUtils::foldLanes;
using KUtils::foldLanes256;

namespace packed_row_forms {

namespace {

// Pixels from `first` on, one at a time; a pixel's samples are read exactly, never past the row.
void packTail(const uint8_t* samples, int first, int width, int channels, uint32_t* packed) {
  samples += static_cast<std::ptrdiff_t>(first) * channels;
  for (int x = first; x < width; ++x, samples += channels) {
    switch (channels) {
      case 1: packed[x] = 0xFF000000u | uint32_t(samples[0]) * 0x10101u; break;
      case 3: packed[x] = 0xFF000000u | uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2]; break;
      default: packed[x] = uint32_t(samples[3]) << 24 | uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2];
    }
  }
}

// Byte shuffles of sixteen samples into four little-endian 0xAARRGGBB pixels (blue, green, red, alpha
// in memory); -1 clears a byte, which the opaque alpha then sets.
__m128i rgbShuffle() { return _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1); }
__m128i rgbaShuffle() { return _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15); }
// Greys `first` to `first` + 3.
__m128i greyShuffle(char first) {
  const char a = first, b = static_cast<char>(first + 1), c = static_cast<char>(first + 2), d = static_cast<char>(first + 3);
  return _mm_setr_epi8(a, a, a, -1, b, b, b, -1, c, c, c, -1, d, d, d, -1);
}
__m128i opaqueAlpha(int channels) { return _mm_set1_epi32(channels == 4 ? 0 : static_cast<int>(0xFF000000u)); }

// Stores eight shuffled pixels with their alpha set and widens the bytewise bounds by them.
__attribute__((target("avx2"))) inline void storeWithBounds(uint32_t* packed, __m256i shuffled, __m256i opaque,
                                                            __m256i& lows, __m256i& highs) {
  const __m256i pixels = _mm256_or_si256(shuffled, opaque);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(packed), pixels);
  lows = _mm256_min_epu8(lows, pixels);
  highs = _mm256_max_epu8(highs, pixels);
}

}  // namespace

PackedBounds plain(const uint8_t* samples, int width, int channels, uint32_t* packed) {
  int x = 0;
  if (channels == 3) {
    // Four bytes read at once hold red, green, blue and the next pixel's red; the last pixel of the row
    // has no next pixel and is left to the tail.
    for (; x + 1 < width; ++x, samples += 3)
      packed[x] = 0xFF000000u | readBE32(samples) >> 8;
    packTail(samples - static_cast<std::ptrdiff_t>(x) * 3, x, width, 3, packed);
  } else if (channels == 4) {
    for (; x < width; ++x, samples += 4) {
      const uint32_t rgba = readBE32(samples);
      packed[x] = rgba << 24 | rgba >> 8;
    }
  } else {
    packTail(samples, 0, width, 1, packed);
  }
  return KUtils::packed_bounds_forms::plain(packed, width);
}

__attribute__((target("ssse3"))) PackedBounds ssse3(const uint8_t* samples, int width, int channels,
                                                    uint32_t* packed) {
  const __m128i opaque = opaqueAlpha(channels);
  __m128i lows = _mm_set1_epi32(-1), highs = _mm_setzero_si128();
  auto store = [&](int x, __m128i pixels) {
    pixels = _mm_or_si128(pixels, opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + x), pixels);
    lows = _mm_min_epu8(lows, pixels);
    highs = _mm_max_epu8(highs, pixels);
  };
  int x = 0;
  if (channels == 3) {
    // Sixteen bytes read for the twelve of four pixels: only while that read stays inside the row.
    const __m128i shuffle = rgbShuffle();
    for (; 3 * x + 16 <= 3 * width; x += 4)
      store(x, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 3 * x)), shuffle));
  } else if (channels == 4) {
    const __m128i shuffle = rgbaShuffle();
    for (; x + 4 <= width; x += 4)
      store(x, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 4 * x)), shuffle));
  } else {
    const __m128i shuffles[4] = {greyShuffle(0), greyShuffle(4), greyShuffle(8), greyShuffle(12)};
    for (; x + 16 <= width; x += 16) {
      const __m128i greys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + x));
      for (int part = 0; part < 4; ++part)
        store(x + 4 * part, _mm_shuffle_epi8(greys, shuffles[part]));
    }
  }
  PackedBounds bounds = foldLanes(lows, highs);
  if (x < width) {
    packTail(samples, x, width, channels, packed);
    bounds.include(KUtils::packedBounds(packed + x, width - x));
  }
  return bounds;
}

// Eight pixels a step, each 128-bit half shuffled as the SSSE3 form shuffles; what is left goes to it.
__attribute__((target("avx2"))) PackedBounds avx2(const uint8_t* samples, int width, int channels,
                                                  uint32_t* packed) {
  const __m256i opaque = _mm256_broadcastsi128_si256(opaqueAlpha(channels));
  __m256i lows = _mm256_set1_epi32(-1), highs = _mm256_setzero_si256();
  auto load128 = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  int x = 0;
  if (channels == 3) {
    // Pixels 0-3 from the first sixteen bytes, 4-7 from sixteen bytes on from byte 12: only while the
    // second read stays inside the row.
    const __m256i shuffle = _mm256_broadcastsi128_si256(rgbShuffle());
    for (; 3 * x + 28 <= 3 * width; x += 8) {
      const uint8_t* p = samples + 3 * x;
      const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(load128(p)), load128(p + 12), 1);
      storeWithBounds(packed + x, _mm256_shuffle_epi8(both, shuffle), opaque, lows, highs);
    }
  } else if (channels == 4) {
    const __m256i shuffle = _mm256_broadcastsi128_si256(rgbaShuffle());
    for (; x + 8 <= width; x += 8)
      storeWithBounds(packed + x,
                      _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + 4 * x)), shuffle),
                      opaque, lows, highs);
  } else {
    const __m256i first = _mm256_setr_m128i(greyShuffle(0), greyShuffle(4));
    const __m256i second = _mm256_setr_m128i(greyShuffle(8), greyShuffle(12));
    for (; x + 16 <= width; x += 16) {
      const __m256i greys = _mm256_broadcastsi128_si256(load128(samples + x));
      storeWithBounds(packed + x, _mm256_shuffle_epi8(greys, first), opaque, lows, highs);
      storeWithBounds(packed + x + 8, _mm256_shuffle_epi8(greys, second), opaque, lows, highs);
    }
  }
  PackedBounds bounds = foldLanes256(lows, highs);
  if (x < width)
    bounds.include(ssse3(samples + static_cast<std::ptrdiff_t>(x) * channels, width - x, channels, packed + x));
  return bounds;
}

PackedBounds copyPlain(const uint32_t* pixels, int count, uint32_t* target) {
  if (count > 0)
    std::memcpy(target, pixels, static_cast<std::size_t>(count) * sizeof(uint32_t));
  return KUtils::packedBounds(pixels, count);
}

__attribute__((target("avx2"))) PackedBounds copyAvx2(const uint32_t* pixels, int count, uint32_t* target) {
  const __m256i noAlpha = _mm256_setzero_si256();
  __m256i lows = _mm256_set1_epi32(-1), highs = _mm256_setzero_si256();
  int x = 0;
  for (; x + 8 <= count; x += 8)
    storeWithBounds(target + x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x)), noAlpha, lows, highs);
  PackedBounds bounds = foldLanes256(lows, highs);
  if (x < count)
    bounds.include(copyPlain(pixels + x, count - x, target + x));
  return bounds;
}

bool ssse3Available() { return __builtin_cpu_supports("ssse3"); }
bool avx2Available() { return __builtin_cpu_supports("avx2"); }

}  // namespace packed_row_forms

PackedBounds packSampleRow(const uint8_t* samples, int width, int channels, uint32_t* packed) {
  using namespace packed_row_forms;
  static const auto form = avx2Available() ? avx2 : ssse3Available() ? ssse3 : plain;
  return form(samples, width, channels, packed);
}

PackedBounds packInvertedCmykRow(const uint8_t* samples, int width, uint32_t* packed) {
  // 255 is odd, so (v + 127) / 255 rounds v / 255 to the nearest integer.
  auto ink = [](uint32_t colour, uint32_t black) { return (colour * black + 127) / 255; };
  for (int x = 0; x < width; ++x, samples += 4) {
    const uint32_t k = samples[3];
    packed[x] = 0xFF000000u | ink(samples[0], k) << 16 | ink(samples[1], k) << 8 | ink(samples[2], k);
  }
  return KUtils::packedBounds(packed, width);
}

PackedBounds copyPackedRow(const uint32_t* pixels, int count, uint32_t* target) {
  using namespace packed_row_forms;
  static const auto form = avx2Available() ? copyAvx2 : copyPlain;
  return form(pixels, count, target);
}
