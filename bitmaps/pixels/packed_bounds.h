// Per-byte bounds of packed 0xAARRGGBB pixels. Decoding a packed pixel grows with each of its bytes, so
// the decoded range of a row is the decoded form of its byte bounds: the bytes are all that is compared.
#pragma once

#include <cstdint>

namespace KUtils {

struct PackedBounds {
  uint32_t low = 0xFFFFFFFFu;  // each byte the smallest that byte is in any pixel included
  uint32_t high = 0;           // each byte the largest

  // True before any pixel is included: only then does a byte of `low` exceed that of `high`.
  bool empty() const { return (low & 0xFFu) > (high & 0xFFu); }
  void include(uint32_t pixel) { include(PackedBounds{pixel, pixel}); }
  void include(const PackedBounds& other) {
    uint32_t lowest = 0, highest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t mask = 0xFFu << shift;
      lowest |= (low & mask) < (other.low & mask) ? low & mask : other.low & mask;
      highest |= (high & mask) > (other.high & mask) ? high & mask : other.high & mask;
    }
    low = lowest, high = highest;
  }
};

// The bounds of `count` pixels, with the widest vector form the processor offers.
PackedBounds packedBounds(const uint32_t* argb, int count);

// The forms packedBounds chooses from, each giving the same bounds; exposed so tests compare them.
namespace packed_bounds_forms {
PackedBounds plain(const uint32_t* argb, int count);
PackedBounds sse2(const uint32_t* argb, int count);
PackedBounds avx2(const uint32_t* argb, int count);
bool avx2Available();
}  // namespace packed_bounds_forms

}  // namespace KUtils
