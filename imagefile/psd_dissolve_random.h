// The dissolve pattern's generator: a linear congruential generator of its own with the multiplier and increment
// of the classic C runtime's rand, seeded anew for every dissolve layer, so that the pattern is the same on every
// platform and loads on several threads share no state.
#pragma once

#include <cstdint>

class PsdDissolveRandom {
 public:
  static constexpr uint32_t seed = 737893334;

  // 0 .. 32767, as rand() gives.
  int next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7fff);
  }
  // 0 .. 1 in steps of one thousandth.
  float draw() { return float(next() % 1001) / 1000.0f; }

 private:
  uint32_t state = seed;
};
