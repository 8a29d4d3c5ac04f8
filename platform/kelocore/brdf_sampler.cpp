// The renderer's defaults of the BRDF interfaces and its forward trace of a BRDF.
#include "kelocore/brdf_sampler.h"

#include <algorithm>

#include "kelocore/context.h"
#include "kelocore/sampling.h"

namespace KUtils {

const int RenderChannelsInfo::reflectChannels[3] = {112, 113, 114};

Vector BRDFSampler::getDiffuseNormal(const KeloContext& rc) { return rc.diffuseNormal; }

Color BRDFSampler::getOpacity(const KeloContext& rc) {
  const Color t = getTransparency(rc);
  return Color(std::max(0.0f, 1.0f - t.r), std::max(0.0f, 1.0f - t.g), std::max(0.0f, 1.0f - t.b));
}

namespace {

// Light from the rays a BRDF samples (through its sub-BRDFs, weighted, when it has some).
Color traceSamples(BRDFSampler& brdf, KeloContext& rc, int allowDiffuse) {
  const int subCount = brdf.getNumSubBRDFs();
  if (subCount > 0) {
    Color sum;
    for (int i = 0; i < subCount; ++i) {
      Color weight;
      BRDFSampler* sub = brdf.getSubBRDF(i, weight);
      if (sub && weight.maxComponent() > 0.0f)
        sum += weight * traceSamples(*sub, rc, allowDiffuse);
    }
    return sum;
  }
  if (rc.flags & RC_LIGHT_ONLY)
    return Color(0.0f);
  int samplerId = 0;
  KeloContext* child = brdf.getNewContext(rc, samplerId, allowDiffuse);
  if (!child)
    return Color(0.0f);
  // A lobe's full sample count is spent only where the camera's rays hit; deeper hits take one sample per lobe, or
  // the rays would multiply by the count at every bounce.
  const int depth = rc.reflectionDepth + rc.diffuseDepth + 1;
  const int samples = depth > 1 ? 1 : std::max(1, brdf.getNumSamples(rc));
  Color sum;
  for (int s = 0; s < samples; ++s) {
    child->sampleSeed = childSampleSeed(rc.sampleSeed ^ uint32_t(samplerId), s, depth);
    child->sampleColor = Color(1.0f);
    const float w = brdf.setupContext(rc, *child, getDMCParam(*child, 0), 0);
    if (w <= 0.0f)
      continue;
    child->sunDiscWeight = child->sampleDensity;
    rc.trace(*child);
    sum += child->resultColor * child->sampleColor * w;
  }
  return child->weight * brdf.filterTracedColor(rc, sum / float(samples));
}

}  // namespace

void BRDFSampler::traceForward(KeloContext& rc, int allowDiffuse) {
  Color c = getSelfIllumination(rc);
  c += rc.evalLights(*this);
  c += traceSamples(*this, rc, allowDiffuse);
  rc.resultColor = c;
  rc.resultTransparency = getTransparency(rc);
  rc.resultTransparency2 = rc.resultTransparency;
  rc.resultOpacity = getOpacity(rc);
}

void BSDFSampler::traceBSDFForward(KeloContext& rc, int allowDiffuse) {
  BRDFSampler* brdf = getBRDF(rc.hitSide ? BSDF_BACK : BSDF_FRONT);
  if (!brdf) {
    // No BRDF for this side: the surface lets everything through.
    rc.setTransparentResult();
    return;
  }
  rc.diffuseNormal = brdf->getDiffuseNormal(rc);
  brdf->traceForward(rc, allowDiffuse);
}

}  // namespace KUtils
