// The glossy lobe's set-up, sampling and tracing (shared by Blinn and Ward), and the Blinn lobe.
#include "carpaint/blinn_bsdf.h"

#include <algorithm>
#include <cmath>

#include "carpaint/lobe_formulas.h"
#include "plugin/mis_weight.h"
#include "carpaint/reflection_child.h"
#include "carpaint/side_choice.h"

namespace KUtils {

// Every other method reads only what this stores, so it must run for each shading point before the
// lobe is asked anything.
void BlinnBSDF::init(const KeloContext& rc, const Color& color, const Color& transparencyIn, float glossiness,
                     int subdivs, float cutoffIn, int singleSidedNoTrace, int doubleSidedIn, int traceModeIn,
                     int samplerIdIn) {
  transparency = clamp01(transparencyIn);
  // The reflection keeps what the transparency does not pass: colour 0.8 with transparency 0.25
  // gives 0.6. It uses the given transparency, before trace mode 0 replaces it.
  reflectionColor = clamp01(color * Color(std::max(0.0f, 1.0f - transparency.r), std::max(0.0f, 1.0f - transparency.g),
                                          std::max(0.0f, 1.0f - transparency.b)));
  // With trace mode 0 the layer passes all light on to what lies beneath and keeps only its
  // highlight.
  if (traceModeIn == 0)
    transparency = Color(1.0f);
  if ((rc.flags & RC_LIGHT_ONLY) && rc.extension) {
    if (auto* props = static_cast<SurfaceProperties*>(rc.extension->getInterface(SurfaceProperties::interfaceId)))
      reflectionColor *= props->reflectionMultiplier;
  }
  cutoff = cutoffIn;
  doubleSided = doubleSidedIn;
  traceMode = traceModeIn;
  samplerId = samplerIdIn;
  hitSide = rc.hitSide;
  sampleCount = subdivs * subdivs;
  const RenderSettings* settings = rc.renderer ? &rc.renderer->settings() : nullptr;
  maxDepth = settings ? settings->maxReflectionDepth : 0;
  const bool reflectionsOn = settings && settings->reflectionsOn;
  const bool glossyCaustics = settings && settings->glossyCaustics;
  // Tracing is off on a single-sided back hit, at or past the depth limit, with reflections
  // disabled, or after a diffuse bounce when glossy caustics are off.
  noTrace = (rc.hitSide && singleSidedNoTrace) || maxDepth <= rc.reflectionDepth || !reflectionsOn ||
            ((rc.flags & RC_AFTER_DIFFUSE) && !glossyCaustics);
  // On the back side both normals are flipped, so the lobe always works above its own surface.
  normal = rc.hitSide ? -rc.normal : rc.normal;
  geomNormal = rc.hitSide ? -rc.geomNormal : rc.geomNormal;
  // The parameters and frames are computed even when the lobe will not trace, so that every answer is defined.
  paramU = paramV = exponentFromGlossiness(glossiness);
  frame.build(normal);
  inverseFrame.build(frame);
  child_ = nullptr;
}

Color BlinnBSDF::getDiffuseColor(Color& mult) {
  // The lobe has no diffuse part; it only weights what the layers beneath receive.
  mult *= transparency;
  return Color(0.0f);
}

Color BlinnBSDF::getLightMult(Color& mult) {
  // Taken before mult is scaled, so the reflection uses the multiplier as it arrived.
  const Color result = noTrace ? Color(0.0f) : mult * reflectionColor;
  mult *= transparency;
  return result;
}

Color BlinnBSDF::eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
                      int flags) {
  Color result;
  // A mirror (paramU of -1) gives no highlight from lights; it shows only through its traced
  // reflection.
  if (!noTrace && paramU >= 0.0f && (flags & EVAL_SPECULAR) && !(rc.flags & RC_NO_SPECULAR)) {
    const float w = lightSampleValue(lobeValue(dir, rc.rayDir), lightDensity);
    result = reflectionColor * light * (0.5f * w);
  }
  // Light handed on to the layers beneath loses what this lobe took.
  if (sampleCount > 0) {
    light *= transparency;
    origLight *= transparency;
  }
  return result;
}

int BlinnBSDF::getNumSamples(const KeloContext& rc) {
  // A mirror reports no samples, yet getNewContext still makes its single child ray.
  if (rc.passMode == PASS_PREPASS || (rc.flags & RC_LIGHT_ONLY) || paramV < 0.0f)
    return 0;
  return sampleCount;
}

KeloContext* BlinnBSDF::getNewContext(const KeloContext& rc, int& samplerIdOut, int) {
  if (traceMode != 1 || noTrace || sampleCount == 0)
    return nullptr;
  // Written as a negated comparison, so a NaN intensity also skips the child.
  if (!(cutoff < (reflectionColor * rc.rayWeight).intensity()))
    return nullptr;
  KeloContext* child = newReflectionChild(rc, reflectionColor, normal);
  samplerIdOut = samplerId;
  child_ = child;
  return child;
}

float BlinnBSDF::setupContext(const KeloContext& parent, KeloContext& child, float u, int) {
  const Vector& d = parent.rayDir;
  Vector r;
  if (paramV < 0.0f) {
    // Mirror: about the shading normal, or about the geometric normal when that reflection crosses the surface.
    r = mirror(d, normal);
    // With d heading into the surface, the product is negative just when r points below the
    // geometric surface; it is taken in double.
    if (-double(dot(d, geomNormal)) * double(dot(r, geomNormal)) < 0.0)
      r = mirror(d, geomNormal);
  } else {
    float density = 0.0f;
    sampleDirection(u, getDMCParam(child, 1), d, r, density);
    // A sample below the geometric surface is mirrored back up, and its density is recomputed for
    // the direction that is actually traced.
    if (dot(r, geomNormal) < 0.0f) {
      r = mirror(r, geomNormal);
      density = lobeDensity(r, d);
    }
    child.sampleDensity = density;
  }
  setReflectDerivs(parent, child, r, 0, 1e18);
  child.rayDir = child.rayDirCopy = r;
  child.rayOrigin = parent.hitPoint;
  child.rayMin = 0.0;
  child.rayMax = 1e18;
  return 1.0f;
}

void BlinnBSDF::traceForward(KeloContext& rc, int allowDiffuse) {
  // The base class traces whenever trace mode is 0 or reflection depth remains.
  if (traceMode == 0 || maxDepth > rc.reflectionDepth) {
    BRDFSampler::traceForward(rc, allowDiffuse);
    return;
  }
  // Too deep to trace: the lobe writes its result itself.
  rc.resultTransparency = getTransparency(rc);
  rc.resultColor = Color(0.0f);
  rc.resultOpacity = getOpacity(rc);
  rc.resultTransparency2 = transparency;
  const int* ids = getRenderChannels();
  if (!ids || !rc.channelWriter)
    return;
  // Only the middle channel gets the reflection colour; ids of -1 are not written.
  const Color values[3] = {Color(0.0f), reflectionColor, Color(0.0f)};
  for (int i = 0; i < 3; ++i)
    if (ids[i] != -1)
      rc.channelWriter->write(ids[i], values[i]);
}

BRDFSampler* BlinnBSDF::getBRDF(BSDFSide side) { return answersSide(side, doubleSided, hitSide) ? this : nullptr; }

float BlinnBSDF::frameCosine(const Vector& h, float minLength) const {
  Vector c = inverseFrame.apply(h);
  const float len = c.length();
  // A vector no longer than minLength keeps its unnormalised z.
  if (len > minLength)
    c /= len;
  return c.z;
}

float BlinnBSDF::exponentFromGlossiness(float glossiness) {
  if (glossiness > 0.9999f)
    return -1.0f;
  // Glossiness 0.5 gives 2^3.5 - 1, about 10.3; the exponent grows without bound towards 1, so
  // above 0.9999 the lobe is a mirror.
  return 1.0f / std::pow(1.0f - glossiness, 3.5f) - 1.0f;
}

namespace {

// c^e (e + 1) / 2 / d: the Blinn density of a reflected direction, relative to the uniform hemisphere.
float blinn(const Vector& h, float c, const Vector& viewDir, float e) {
  // Both thresholds return 0 rather than raise a vanishing cosine or divide by a vanishing d.
  if (c < 1e-6f)
    return 0.0f;
  c = std::min(c, 1.0f);
  const float d = -2.0f * dot(normalize(h), viewDir);
  if (d < 1e-6f)
    return 0.0f;
  return std::pow(c, e) * (e + 1.0f) * 0.5f / d;
}

}  // namespace

float BlinnBSDF::lobeValue(const Vector& lightDir, const Vector& viewDir) {
  const Vector h = lightDir - viewDir;
  // lobeValue and lobeDensity differ only in the exponent they pass, paramU or paramV.
  return blinn(h, frameCosine(h, 1e-12f), viewDir, paramU);
}

float BlinnBSDF::lobeDensity(const Vector& lightDir, const Vector& viewDir) {
  const Vector h = lightDir - viewDir;
  return blinn(h, frameCosine(h, 1e-12f), viewDir, paramV);
}

void BlinnBSDF::sampleDirection(float u1, float u2, const Vector& viewDir, Vector& dir, float& density) {
  const float e = paramV;
  // Inverts the cosine-power distribution of the half vector: u1 = 1 gives cosTheta 1, a half
  // vector along the normal.
  const float cosTheta = std::pow(u1, 1.0f / (e + 1.0f));
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = twoPi * u2;
  const Vector h =
      normalize(frame.fromFrame(Vector(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta)));
  const float d = -2.0f * dot(h, viewDir);
  // Mirrors the view direction about h, with d the signed length that takes it across.
  dir = viewDir + h * d;
  // A half vector across the view direction mirrors nothing: no density rather than an infinite one.
  density = std::fabs(d) < 1e-6f ? 0.0f : std::pow(cosTheta, e) * (e + 1.0f) * 0.5f / std::fabs(d);
}

}  // namespace KUtils
