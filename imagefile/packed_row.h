// Rows of 8-bit samples packed as 0xAARRGGBB pixels for the sink.
#pragma once

#include <cstdint>
#include <cstring>

// The four bytes at `p` with the first one most significant.
inline uint32_t bigEndian32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return __builtin_bswap32(value);
}

// One row of interleaved samples: 1 channel is an opaque grey, 3 are red, green, blue (opaque), 4 are
// red, green, blue, alpha. The channel count is chosen once per row, not per pixel.
inline void packSampleRow(const uint8_t* samples, int width, int channels, uint32_t* packed) {
  switch (channels) {
    case 1:
      for (int x = 0; x < width; ++x)
        packed[x] = 0xFF000000u | uint32_t(samples[x]) * 0x10101u;
      break;
    case 3: {
      // Four bytes read at once hold red, green, blue and the next pixel's red; the last pixel of the
      // row has no next pixel and is read byte by byte.
      int x = 0;
      for (; x + 1 < width; ++x, samples += 3)
        packed[x] = 0xFF000000u | bigEndian32(samples) >> 8;
      for (; x < width; ++x, samples += 3)
        packed[x] = 0xFF000000u | uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2];
      break;
    }
    default:
      for (int x = 0; x < width; ++x, samples += 4) {
        const uint32_t rgba = bigEndian32(samples);
        packed[x] = rgba << 24 | rgba >> 8;
      }
      break;
  }
}
