/*
 * Checks the packed colour word byte by byte, checks that the renderer's unpacking recovers packed
 * colours within the word's precision, and checks the exact settings record the prepass maps are
 * made with.
 */
#include "fastsss/sample_packing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "fastsss/sss_light_map.h"

namespace {

using KUtils::Color;

// Assembles an expected word from its red, green, blue and exponent bytes, lowest first.
uint32_t word(int r, int g, int b, int e) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(e) << 24; }

TEST(SamplePacking, BytesAndExponent) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // For (0.5, 0.25, 0.125), m = 0.5 = 0.5 × 2^0, so the bytes are 64, 32 and 16 and the exponent
  // byte is 128. The last row packs as 0 because every one of its channels clamps to 0.
  const struct { Color c; uint32_t expected; } cases[] = {
      {{1.0f, 1.0f, 1.0f}, word(64, 64, 64, 129)},
      {{0.5f, 0.25f, 0.125f}, word(64, 32, 16, 128)},
      {{2.0f, 0.0f, 0.0f}, word(64, 0, 0, 130)},
      {{0.75f, 0.0f, 0.0f}, word(96, 0, 0, 128)},
      {{1e-33f, 0.0f, 0.0f}, 0u},
      {{0.0f, 0.0f, 0.0f}, 0u},
      {{-1.0f, 1.0f, 1.0f}, word(0, 64, 64, 129)},
      {{nan, inf, 1.0f}, word(0, 0, 64, 129)},
      {{-inf, -2.0f, nan}, 0u},
  };
  for (const auto& c : cases)
    EXPECT_EQ(packSampleColor(c.c), c.expected) << c.c.r << " " << c.c.g << " " << c.c.b;
}

// The renderer reads back what the material packs: the largest channel to within 1/64 of itself, the others to
// within 1/64 of the largest.
TEST(SamplePacking, RoundTripsThroughTheMapsUnpacking) {
  const Color colours[] = {{1.0f, 1.0f, 1.0f}, {0.3f, 0.6f, 0.9f}, {1234.5f, 3.0f, 0.01f}, {1e-20f, 5e-21f, 0.0f},
                           {7.0f, 7.0f, 0.0f}, {0.001f, 0.002f, 0.0015f}};
  for (const Color& c : colours) {
    const Color back = KUtils::unpackSampleColor(packSampleColor(c));
    const float m = c.maxComponent();
    for (const auto& [in, out] : {std::pair{c.r, back.r}, {c.g, back.g}, {c.b, back.b}}) {
      EXPECT_LE(out, in) << "truncated, never rounded up";
      EXPECT_GE(out, in - m / 64.0f) << c.r << " " << c.g << " " << c.b;
    }
  }
}

TEST(SSSLightMap, SettingsRecordWordByWord) {
  const KUtils::IrradianceMapSettings s = sssMapSettings(77, -3);
  const auto f = [](float x) {
    uint32_t w = 0;
    std::memcpy(&w, &x, sizeof w);
    return w;
  };
  // Floats are compared by bit pattern. Word 5 holds the sample count 77, and words 13 and 14 hold
  // the prepass rate -3 in two's complement.
  const uint32_t expected[22] = {f(1.0f), f(1.0f), 0, f(0.8f), 0, 77, 1, 1, 0, 4, 0,
                                 0,       1,       uint32_t(-3), uint32_t(-3), 0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 22; ++i)
    EXPECT_EQ(s.words[i], expected[i]) << "word " << i;
}

}  // namespace
