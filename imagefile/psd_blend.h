// The blend modes of PSD layers: one function per mode, found by the layer's four-character blend key.
#pragma once

#include <cstdint>

// A pixel handed to a blend function: the bytes divided by 255.
struct PsdPixel {
  float r = 0, g = 0, b = 0, a = 0;
};

// A channel value of 0..1 as a byte: times 255, truncated (values outside 0..1 and NaN are held to the range).
inline uint8_t psdByteFromUnit(float v) {
  float scaled = v * 255.0f;
  return scaled >= 255.0f ? 255 : (scaled > 0.0f ? uint8_t(scaled) : 0);
}

using PsdBlendFunction = void (*)(const PsdPixel& backdrop, const PsdPixel& source, PsdPixel& result);

// The row of the blend table whose key matches the first four characters, or 0 ("norm") when none does.
int psdBlendRow(const char key[4]);
PsdBlendFunction psdBlendFunction(int row);
constexpr int psdBlendRowCount = 24;
