// Formulas the lobes share: clamping colours, mirroring directions, and the Ward lobe of the base reflection and of
// every flake.
#pragma once

#include <algorithm>
#include <cmath>

#include <kelocore.h>

#include "plugin/lobe_frame.h"

namespace KUtils {

constexpr float twoPi = 6.28318531f;

inline Color clamp01(const Color& c) {
  return Color(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f));
}

// d mirrored about the unit vector n.
inline Vector mirror(const Vector& d, const Vector& n) { return d - n * (2.0f * dot(n, d)); }

// The Ward lobe for c, the cosine between the half vector and the lobe's axis, m, the larger cosine of the two
// directions with the axis, and the roughness alpha; relative to the uniform hemisphere density.
inline float wardLobe(float c, float m, float alpha) {
  return std::exp(-(1.0f / (c * c) - 1.0f) / alpha) / (2.0f * m * alpha);
}

// A half vector of the Ward lobe around frame.z from two sample values; rest is one minus the first, the part of
// the unit interval above it.
inline Vector wardHalfVector(const LobeFrame& frame, float alpha, float rest, float u2) {
  const float t = std::max(0.0f, -std::log(rest));
  const float cosTheta = std::sqrt(1.0f / (t * alpha + 1.0f));
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = twoPi * u2;
  Vector h = frame.fromFrame(Vector(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta));
  const float len = h.length();
  if (len >= 1e-6f)
    h /= len;
  return h;
}

// The density the renderer gets for a direction sampled with wardHalfVector, where m is the larger cosine of the
// two directions with the axis times the roughness: effectively a mirror below 1e-6.
inline float wardSampleDensity(float rest, float m) { return m < 1e-6f ? 1e18f : rest / (2.0f * m); }

}  // namespace KUtils
