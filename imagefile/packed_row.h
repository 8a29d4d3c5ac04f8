// Rows of 8-bit samples packed as 0xAARRGGBB pixels for the sink.
#pragma once

#include <cstdint>

#include "bitmaps/pixels/packed_bounds.h"

// One row of interleaved samples: 1 channel is an opaque grey, 3 are red, green, blue (opaque), 4 are
// red, green, blue, alpha. Reads exactly width * channels samples. Returns the per-byte bounds of the
// packed pixels, which the sink's range needs, gathered while the pixels are still in registers.
KUtils::PackedBounds packSampleRow(const uint8_t* samples, int width, int channels, uint32_t* packed);
// One row of CMYK samples as Adobe's files store them (inverted: 255 is no ink) packed as opaque RGB:
// each colour is its sample times the black sample over 255, rounded. Returns the pixels' bounds.
KUtils::PackedBounds packInvertedCmykRow(const uint8_t* samples, int width, uint32_t* packed);
// Copies `count` packed pixels and returns their per-byte bounds.
KUtils::PackedBounds copyPackedRow(const uint32_t* pixels, int count, uint32_t* target);

// The forms packSampleRow and copyPackedRow choose from, each giving the same pixels and bounds; exposed so tests
// compare them.
namespace packed_row_forms {
KUtils::PackedBounds plain(const uint8_t* samples, int width, int channels, uint32_t* packed);
KUtils::PackedBounds ssse3(const uint8_t* samples, int width, int channels, uint32_t* packed);
KUtils::PackedBounds avx2(const uint8_t* samples, int width, int channels, uint32_t* packed);
KUtils::PackedBounds copyPlain(const uint32_t* pixels, int count, uint32_t* target);
KUtils::PackedBounds copyAvx2(const uint32_t* pixels, int count, uint32_t* target);
bool ssse3Available();
bool avx2Available();
}  // namespace packed_row_forms
