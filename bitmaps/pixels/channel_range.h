// Per-channel minimum and maximum of the colours written to an array. Many threads write one array at
// once (the flake maps fill a buffer from all cores), so the bounds are atomics; a colour inside the
// current range costs only relaxed loads.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <kelocore.h>

#include "bitmaps/pixels/packed_bounds.h"
#include "bitmaps/pixels/pixel_types.h"

namespace KUtils {

class ChannelRange {
 public:
  ChannelRange() { reset(0.0f, 0.0f); }

  void reset(float minimum, float maximum);
  void widen(const AColor& color) {
    lower(minimum[0], color.r), raise(maximum[0], color.r);
    lower(minimum[1], color.g), raise(maximum[1], color.g);
    lower(minimum[2], color.b), raise(maximum[2], color.b);
    lower(minimum[3], color.a), raise(maximum[3], color.a);
  }
  // Lowers the minimum by `lowest` and raises the maximum by `highest`, as widening by every colour
  // of a span whose per-channel bounds they are.
  void widen(const AColor& lowest, const AColor& highest) {
    lower(minimum[0], lowest.r), raise(maximum[0], highest.r);
    lower(minimum[1], lowest.g), raise(maximum[1], highest.g);
    lower(minimum[2], lowest.b), raise(maximum[2], highest.b);
    lower(minimum[3], lowest.a), raise(maximum[3], highest.a);
  }
  void get(AColor& minimumOut, AColor& maximumOut) const;

 private:
  static void lower(std::atomic<float>& bound, float value) {
    float current = bound.load(std::memory_order_relaxed);
    while (value < current && !bound.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
  }
  static void raise(std::atomic<float>& bound, float value) {
    float current = bound.load(std::memory_order_relaxed);
    while (value > current && !bound.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
  }

  std::atomic<float> minimum[4];
  std::atomic<float> maximum[4];
};

// The bounds of the colours of one span, gathered by one thread without atomics and then given to
// ChannelRange::widen once. Comparisons as ChannelRange's, so NaN channels are skipped alike.
struct SpanRange {
  static_assert(sizeof(AColor) == 4 * sizeof(float), "colours are four packed floats");
  static constexpr float inf = std::numeric_limits<float>::infinity();
  AColor lowest{inf, inf, inf, inf};
  AColor highest{-inf, -inf, -inf, -inf};

  void include(const AColor& c) {
    lowest.r = c.r < lowest.r ? c.r : lowest.r, highest.r = c.r > highest.r ? c.r : highest.r;
    lowest.g = c.g < lowest.g ? c.g : lowest.g, highest.g = c.g > highest.g ? c.g : highest.g;
    lowest.b = c.b < lowest.b ? c.b : lowest.b, highest.b = c.b > highest.b ? c.b : highest.b;
    lowest.a = c.a < lowest.a ? c.a : lowest.a, highest.a = c.a > highest.a ? c.a : highest.a;
  }
  void includeRow(const AColor* colors, int count) {
#if defined(__SSE2__)
    // Per lane as include: min and max keep their second operand, the bound, when the colour is NaN.
    __m128 low = _mm_loadu_ps(&lowest.r), high = _mm_loadu_ps(&highest.r);
    for (int i = 0; i < count; ++i) {
      const __m128 color = _mm_loadu_ps(&colors[i].r);
      low = _mm_min_ps(color, low);
      high = _mm_max_ps(color, high);
    }
    _mm_storeu_ps(&lowest.r, low);
    _mm_storeu_ps(&highest.r, high);
#else
    for (int i = 0; i < count; ++i)
      include(colors[i]);
#endif
  }
  // Packed 0xAARRGGBB colours, decoded as decodeARGB does: the decoded bounds are those of the bytes.
  void includeARGB(const uint32_t* argb, int count) { includeBounds(packedBounds(argb, count)); }
  void includeBounds(const PackedBounds& bounds) {
    if (bounds.empty())
      return;
    include(decodeARGB(bounds.low));
    include(decodeARGB(bounds.high));
  }
};

}  // namespace KUtils
