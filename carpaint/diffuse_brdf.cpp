// The diffuse lobe: cosine-weighted reflection of the diffuse colour.
#include "carpaint/diffuse_brdf.h"

#include <algorithm>
#include <cmath>

#include "plugin/mis_weight.h"
#include "carpaint/side_choice.h"

namespace KUtils {

// The multiplier comes back scaled by the transparency, so anything that reads it after this lobe
// sees only the share the lobe passes on. The colour returned is built from the multiplier as it
// came in.
Color MyDiffuseBRDF::getDiffuseColor(Color& mult) {
  const Color result = mult * diffuseColor;
  mult *= transparency;
  return result;
}

Color MyDiffuseBRDF::getLightMult(Color& mult) { return getDiffuseColor(mult); }

Color MyDiffuseBRDF::eval(const KeloContext&, const Vector& dir, Color& light, Color& origLight, float lightDensity,
                          int flags) {
  Color result;
  if (flags & EVAL_DIFFUSE) {
    // Clamped so that rounding cannot push the cosine outside [-1, 1]. normalInUse is whatever
    // getBRDF last chose, and light from behind it gives c below 0 and so l = 0.
    const float c = std::clamp(dot(dir, normalInUse), -1.0f, 1.0f);
    float l = 2.0f * std::max(0.0f, c);
    if (lightWeighting)
      l = lightSampleValue(l, lightDensity);
    // l is 2 cos, the scale setupContext gives its density, and the 0.5 brings it back to cos. At
    // 45 degrees, light 2 and colour 0.5 give 2 * 0.5 * 0.707.
    result = light * diffuseColor * (0.5f * l);
  }
  light *= transparency;
  origLight *= transparency;
  return result;
}

void MyDiffuseBRDF::traceForward(KeloContext& rc, int allowDiffuse) {
  rc.resultTransparency = rc.resultTransparency2 = transparency;
  rc.resultOpacity = getOpacity(rc);
  // Direct light through the light loop, indirect light from the renderer's diffuse illumination.
  rc.resultColor = allowDiffuse ? rc.evalLights(*this) + rc.getDiffuseIllumination() * diffuseColor : Color(0.0f);
}

KeloContext* MyDiffuseBRDF::getNewContext(const KeloContext& rc, int& samplerIdOut, int allowDiffuse) {
  if (!allowDiffuse || rc.hitSide)
    return nullptr;
  KeloContext* child = rc.newContext(RAY_SAMPLE, diffuseColor, childFlags, rc.normal);
  // setupContext turns its directions out of this frame, so getNewContext must run before it. The
  // frame follows the context's normal, not normalInUse.
  frame.build(rc.normal);
  child->rayMin = 0.0;
  child->rayMax = 1e18;
  child->rayOrigin = rc.hitPoint;
  std::fill(std::begin(child->diffuseRayState), std::end(child->diffuseRayState), 0);
  samplerIdOut = samplerId;
  return child;
}

float MyDiffuseBRDF::setupContext(const KeloContext& parent, KeloContext& child, float u, int) {
  const float u2 = getDMCParam(child, 1);
  // cos(theta) = sqrt(u) gives a cosine-weighted hemisphere. For example, u = 0.25 gives cos 0.5,
  // sin 0.866 and a density of 1.
  const float cosTheta = std::sqrt(u), sinTheta = std::sqrt(1.0f - u);
  const float phi = 2.0f * 3.14159265f * u2;
  const Vector dir = frame.fromFrame(Vector(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta));
  // A direction under the geometric surface gets weight 0 and leaves the child untouched.
  if (dot(dir, parent.geomNormal) < 0.0f)
    return 0.0f;
  child.sampleDensity = 2.0f * cosTheta;
  child.rayDir = child.rayDirCopy = dir;
  return 1.0f;
}

BRDFSampler* MyDiffuseBRDF::getBRDF(BSDFSide side) {
  if (!answersSide(side, doubleSided, hitSide))
    return nullptr;
  normalInUse = side == BSDF_FRONT ? normal : -normal;
  return this;
}

}  // namespace KUtils
