// Per-channel minimum and maximum of the colours written to an array. Many threads write one array at
// once (the flake maps fill a buffer from all cores), so the bounds are atomics; a colour inside the
// current range costs only relaxed loads.
#pragma once

#include <atomic>

#include <kelocore.h>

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

}  // namespace KUtils
