// The Ward lobe of the base reflection. Its density is the lobe formula at the sampled direction, which is not
// exactly the distribution the sampler draws from; the renderer relies on these values as they are.
#include "carpaint/blinn_bsdf.h"

#include <algorithm>
#include <cmath>

namespace KUtils {

namespace {

constexpr float twoPi = 6.28318531f;

float ward(float c, float m, float alpha) { return std::exp(-(1.0f / (c * c) - 1.0f) / alpha) / (2.0f * m * alpha); }

}  // namespace

float WardBSDF::exponentFromGlossiness(float glossiness) { return (1.0f - glossiness) * (1.0f - glossiness); }

float WardBSDF::lobeValue(const Vector& lightDir, const Vector& viewDir) {
  const float alpha = paramU;
  if (std::fabs(alpha) < 1e-6f)
    return 0.0f;
  const float m = std::max(dot(lightDir, frame.z), -dot(viewDir, frame.z));
  if (m < 0.001f)
    return 0.0f;
  const float c = frameCosine(lightDir - viewDir, 1e-6f);
  if (c < 0.001f)
    return 0.0f;
  return ward(c, m, alpha);
}

float WardBSDF::lobeDensity(const Vector& lightDir, const Vector& viewDir) {
  const float alpha = paramV;
  if (std::fabs(alpha) < 1e-6f)
    return 1e18f;
  const float m = std::max(dot(lightDir, normal), -dot(viewDir, normal));
  if (m < 1e-6f)
    return 0.0f;
  const float c = frameCosine(lightDir - viewDir, 1e-6f);
  if (c < 0.001f)
    return 0.0f;
  return ward(c, m, alpha);
}

void WardBSDF::sampleDirection(float u1, float u2, const Vector& viewDir, Vector& dir, float& density) {
  const float alpha = paramV;
  const float t = std::max(0.0f, -std::log(1.0f - u1));
  const float cosTheta = std::sqrt(1.0f / (t * alpha + 1.0f));
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = twoPi * u2;
  Vector h = frame.fromFrame(Vector(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta));
  const float len = h.length();
  if (len >= 1e-6f)
    h /= len;
  dir = viewDir - h * (2.0f * dot(h, viewDir));
  const float m = std::max(-dot(viewDir, frame.z), dot(dir, frame.z)) * alpha;
  density = m < 1e-6f ? 1e18f : (1.0f - u1) / (2.0f * m);
}

}  // namespace KUtils
