/*
 * Evaluates a rough diffuse lobe. eval scales the light by the cosine to the normal raised to 1 −
 * roughness, by (2 − roughness)/2 and by the colour, then uses the light up. traceForward answers
 * indirect light with an opaque result, and getBRDF decides which sides the lobe shows.
 */
#include "fastsss/diffuse_brdf_roughness.h"

#include <algorithm>
#include <cmath>

#include "plugin/mis_weight.h"


// Hands the colour out once: mult is zeroed so the caller cannot apply it a second time.
KUtils::Color DiffuseBRDF_roughness::getDiffuseColor(KUtils::Color& mult) {
  const KUtils::Color result = mult * diffuseColor;
  mult = KUtils::Color(0.0f);
  return result;
}

KUtils::Color DiffuseBRDF_roughness::roughDiffuse(const KUtils::KeloContext& rc, const KUtils::Vector& dir,
                                          const KUtils::Color& light, float lightDensity, int flags) const {
  if (!(flags & KUtils::EVAL_DIFFUSE))
    return KUtils::Color(0.0f);
  const float c = std::max(0.0f, dot(dir, rc.normal));
  // At roughness 0 this is plain c. At roughness 0.25 and c 0.5 it is 0.5^0.75 × 0.875 ≈ 0.52.
  float v = std::pow(c, 1.0f - roughness) * (2.0f - roughness) * 0.5f;
  // Weighed as a lobe whose own density towards dir is 2c.
  if (lightWeighting)
    v = KUtils::lightSampleValue(v, 2.0f * c, lightDensity);
  return light * diffuseColor * v;
}

KUtils::Color DiffuseBRDF_roughness::eval(const KUtils::KeloContext& rc, const KUtils::Vector& dir, KUtils::Color& light,
                                  KUtils::Color& origLight, float lightDensity, int flags) {
  const KUtils::Color result = roughDiffuse(rc, dir, light, lightDensity, flags);
  // Both lights are zeroed so the caller sees the light as used up.
  light = origLight = KUtils::Color(0.0f);
  return result;
}

void DiffuseBRDF_roughness::traceForward(KUtils::KeloContext& rc, int allowDiffuse) {
  rc.resultTransparency = rc.resultTransparency2 = KUtils::Color(0.0f);
  rc.resultOpacity = KUtils::Color(1.0f);
  rc.resultColor = allowDiffuse ? rc.getDiffuseIllumination() * diffuseColor : KUtils::Color(0.0f);
}

KUtils::BRDFSampler* DiffuseBRDF_roughness::getBRDF(KUtils::BSDFSide side) {
  return side == KUtils::BSDF_FRONT || doubleSided ? this : nullptr;
}
