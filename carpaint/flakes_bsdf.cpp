// The flakes layer: its set-up from the flake maps, its lobes and its sampling.
#include "carpaint/flakes_bsdf.h"

#include <algorithm>
#include <cmath>

#include "carpaint/lobe_formulas.h"
#include "plugin/lobe_frame.h"
#include "plugin/mis_weight.h"
#include "carpaint/reflection_child.h"
#include "carpaint/side_choice.h"

namespace KUtils {

namespace {

constexpr float noFlake = 1e-6f;

// Maps the set-up can read: with directional filtering only whole maps of four bins that the table holds.
bool mapsReadable(int binCount, MipMapBmpFloatBuf* const* maps, const FlakeOrientationTable* orientationTable,
                  int cellsPerSide, int filtering) {
  if (!maps || cellsPerSide <= 0)
    return false;
  if (filtering == FlakesBSDF::simpleFiltering)
    return true;
  return orientationTable && binCount > 0 && binCount <= flakeOrientationBins && binCount % 4 == 0;
}

// The context's vector on the side that was hit.
Vector onHitSide(const KeloContext& rc, const Vector& v) { return rc.hitSide ? -v : v; }

}  // namespace

void FlakesBSDF::init(Color& weightOut, const FlakeMappingFrame& lookup, KeloContext& rc,
                      const CarPaintShadingParams& params, int binCount, MipMapBmpFloatBuf* const* maps,
                      const FlakeOrientationTable* orientationTable, int cellsPerSide, int filtering, int opaqueIn) {
  opaque = opaqueIn;
  doubleSided = params.doubleSided;
  hitSide = rc.hitSide;
  traceFlag = (params.reflectionFlags & CarPaintShadingParams::flakesReflect) ? 1 : 0;
  cutoff = params.cutoffThreshold;
  reflectionColor = Color(0.0f);
  weightSum = 0.0f;
  colorScale = 1.0f;
  flakeCount = 0;
  alpha = (1.0f - params.flakeGlossiness) * (1.0f - params.flakeGlossiness);
  flakeColor = params.flakeColor;
  sampleCount = (rc.passMode == PASS_PREPASS || (rc.flags & RC_LIGHT_ONLY)) ? 0 : params.subdivs * params.subdivs;
  if (!mapsReadable(binCount, maps, orientationTable, cellsPerSide, filtering)) {
    transparency = Color(1.0f);
    weightOut = transparency;
    return;
  }
  // Without textures (flag 8) there are no flakes, and nothing passes to the layers below.
  const float coverage = (rc.flags & RC_NO_TEXTURES)
                             ? 1.0f
                             : readFlakes(lookup, rc, params, binCount, maps, orientationTable, cellsPerSide, filtering);
  if (opaque && coverage > noFlake)
    colorScale = 1.0f / coverage;
  for (int i = 0; i < flakeCount; ++i) {
    flakeColors[i] = params.flakeColor * (flakeWeights[i] * colorScale);
    weightSum += flakeWeights[i];
    reflectionColor += flakeColors[i];
  }
  reflectionColor = clamp01(reflectionColor);
  transparency = Color(std::max(0.0f, 1.0f - coverage));
  if (params.environmentOverride)
    rc.setEnvironmentOverride(params.environmentOverride, params.environmentPriority, 1);
  weightOut = transparency;
}

float FlakesBSDF::readFlakes(const FlakeMappingFrame& lookup, const KeloContext& rc,
                             const CarPaintShadingParams& params, int binCount, MipMapBmpFloatBuf* const* maps,
                             const FlakeOrientationTable* orientationTable, int cellsPerSide, int filtering) {
  // The maps repeat every cellsPerSide * flakeScale units of u and v.
  const float s = (1.0f / float(cellsPerSide)) / params.flakeScale;
  const float u = lookup.uvw.x * s, v = lookup.uvw.y * s;
  const float du = rc.hasRayDerivs ? lookup.footprint.x * s : 0.0f;
  const float dv = rc.hasRayDerivs ? lookup.footprint.y * s : 0.0f;
  const auto read = [&](int map) { return maps[map]->lookupFilteredDeriv(u, v, du, dv, WRAP_REPEAT); };
  if (filtering == simpleFiltering) {
    const AColor texel = read(0);
    if (!(texel.a > noFlake))
      return 0.0f;
    addFlake(0, texel.a, Vector(2.0f * texel.r - 1.0f, 2.0f * texel.g - 1.0f, texel.b), lookup, rc,
             params.flakeOrientation);
    return texel.a;
  }
  const int binMaps = binCount / 4;
  for (int m = 0; m < binMaps; ++m) {
    const AColor texel = read(m);
    const float bins[4] = {texel.r, texel.g, texel.b, texel.a};
    for (int c = 0; c < 4; ++c) {
      const int k = 4 * m + c;
      if (bins[c] > noFlake)
        addFlake(k, bins[c], flakeOrientationDirection((*orientationTable)[size_t(k)]), lookup, rc,
                 params.flakeOrientation);
    }
  }
  return read(binMaps).r;
}

void FlakesBSDF::addFlake(int bin, float weight, const Vector& tangentDir, const FlakeMappingFrame& lookup,
                          const KeloContext& rc, float orientation) {
  // The orientation input tilts the flake from the shading normal (0) to its own direction around the frame (1).
  Vector f = rc.normal + (lookup.tangent * tangentDir.x + lookup.bitangent * tangentDir.y +
                          lookup.normal * (tangentDir.z - 1.0f)) *
                             orientation;
  const float len = f.length();
  if (len >= 1e-6f)
    f /= len;
  flakeBins[flakeCount] = bin;
  flakeWeights[flakeCount] = weight;
  // Seen from the back, the flakes face the back: their lobes lie on the side the ray came from.
  flakeNormals[flakeCount] = onHitSide(rc, f);
  ++flakeCount;
}

BRDFSampler* FlakesBSDF::getBRDF(BSDFSide side) { return answersSide(side, doubleSided, hitSide) ? this : nullptr; }

Color FlakesBSDF::getLightMult(Color& mult) {
  const Color result = mult * reflectionColor;
  mult *= transparency;
  return result;
}

bool FlakesBSDF::mirrorLobe() const { return std::fabs(alpha) < 1e-6f; }

float FlakesBSDF::lobe(const Vector& f, const Vector& dir, const Vector& d) const {
  if (mirrorLobe())
    return 1e18f;
  const float m = std::max(dot(dir, f), -dot(d, f));
  if (m < 1e-6f)
    return 0.0f;
  Vector h = dir - d;
  const float len = h.length();
  if (len >= 1e-6f)
    h /= len;
  const float c = dot(f, h);
  if (c < 0.001f)
    return 0.0f;
  return wardLobe(c, m, alpha);
}

Color FlakesBSDF::eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
                       int flags) {
  Color result;
  // A mirror lobe reflects no light that arrives from a sampled light direction; only its traced rays see it.
  if ((flags & EVAL_SPECULAR) && !(rc.flags & RC_NO_SPECULAR) && !mirrorLobe()) {
    for (int i = 0; i < flakeCount; ++i) {
      const float value = lobe(flakeNormals[i], dir, rc.rayDir);
      // The share of the layer's sampling density that picks this flake's lobe.
      const float density = flakeWeights[i] * value / weightSum;
      result += light * flakeColors[i] * (0.5f * lightSampleValue(value, density, lightDensity));
    }
  }
  if (opaque) {
    light = origLight = Color(0.0f);
  } else {
    light *= transparency;
    origLight *= transparency;
  }
  return result;
}

KeloContext* FlakesBSDF::getNewContext(const KeloContext& rc, int& samplerIdOut, int) {
  if (flakeCount == 0 || traceFlag != 1 || !(cutoff < (flakeColor * rc.rayWeight).intensity()))
    return nullptr;
  KeloContext* child = newReflectionChild(rc, flakeColor, rc.normal);
  samplerIdOut = samplerId;
  return child;
}

float FlakesBSDF::setupContext(const KeloContext& parent, KeloContext& child, float u, int) {
  // The flake whose share of the weights holds u.
  int i = 0;
  float start = 0.0f, share = 0.0f;
  for (; i < flakeCount; ++i) {
    share = flakeWeights[i] / weightSum;
    if (start <= u && u < start + share)
      break;
    start += share;
  }
  if (i == flakeCount)
    return 0.0f;
  const Vector& f = flakeNormals[i];
  const Vector& d = parent.rayDir;
  LobeFrame frame;
  frame.build(f);
  // The rest of u within the flake's share is the lobe's first sample value.
  const float rest = 1.0f - (u - start) / share;
  Vector r = mirror(d, wardHalfVector(frame, alpha, rest, getDMCParam(child, 1)));
  float density = wardSampleDensity(rest, std::max(-dot(d, f), dot(r, f)) * alpha);
  // The child's weight already carries the flake colour, and the renderer applies both to what the ray brings
  // back: the sample colour is the flake's colour over its share without it, so traced light is coloured once,
  // as direct light is.
  child.sampleColor = Color(flakeWeights[i] * colorScale / share);
  const Vector g = onHitSide(parent, parent.geomNormal);
  if (dot(r, g) < 0.0f) {
    r = mirror(r, g);
    density = lobe(f, r, d);
  }
  child.sampleDensity = share * density;
  setReflectDerivs(parent, child, r, 0, 1e18);
  child.rayDir = child.rayDirCopy = r;
  return 1.0f;
}

}  // namespace KUtils
