// The Ward lobe of the base reflection. Its density is the lobe formula at the sampled direction, which is not
// exactly the distribution the sampler draws from; the renderer relies on these values as they are.
#include "carpaint/blinn_bsdf.h"

#include <algorithm>
#include <cmath>

#include "carpaint/lobe_formulas.h"

namespace KUtils {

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
  return wardLobe(c, m, alpha);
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
  return wardLobe(c, m, alpha);
}

void WardBSDF::sampleDirection(float u1, float u2, const Vector& viewDir, Vector& dir, float& density) {
  const float alpha = paramV;
  const float rest = 1.0f - u1;
  dir = mirror(viewDir, wardHalfVector(frame, alpha, rest, u2));
  const float m = std::max(-dot(viewDir, frame.z), dot(dir, frame.z)) * alpha;
  density = wardSampleDensity(rest, m);
}

}  // namespace KUtils
