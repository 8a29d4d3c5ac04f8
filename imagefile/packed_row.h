// Rows of 8-bit samples packed as 0xAARRGGBB pixels for the sink.
#pragma once

#include <cstdint>

// One row of interleaved samples: 1 channel is an opaque grey, 3 are red, green, blue (opaque), 4 are
// red, green, blue, alpha. The channel count is chosen once per row, not per pixel.
inline void packSampleRow(const uint8_t* samples, int width, int channels, uint32_t* packed) {
  switch (channels) {
    case 1:
      for (int x = 0; x < width; ++x, ++samples)
        packed[x] = 0xFF000000u | uint32_t(samples[0]) * 0x10101u;
      break;
    case 3:
      for (int x = 0; x < width; ++x, samples += 3)
        packed[x] = 0xFF000000u | uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2];
      break;
    default:
      for (int x = 0; x < width; ++x, samples += 4)
        packed[x] = uint32_t(samples[3]) << 24 | uint32_t(samples[0]) << 16 | uint32_t(samples[1]) << 8 | samples[2];
      break;
  }
}
