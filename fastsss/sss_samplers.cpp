/*
 * Computes map samples: surface light for the light map and light passing through thin parts for
 * the back-scatter map, each packed into the record when one is given.
 */
#include "fastsss/sss_samplers.h"

#include "fastsss/diffuse_brdf_roughness.h"
#include "fastsss/sample_packing.h"

using KUtils::KeloContext;

namespace {

int lightWeighting(const KeloContext& rc) { return rc.renderer ? rc.renderer->useLightWeighting(rc) : 0; }

}  // namespace

KUtils::Color SSSLightMapSampler::sample(KUtils::Color& out, const KUtils::Vector&, const KUtils::Vector&,
                                 KUtils::IrradianceSample* record) {
  KeloContext& rc = *rc_;
  DiffuseBRDF_roughness brdf(color_, lightWeighting(rc), roughness_, 0);
  // Restoring the flags and depth at the end leaves the caller's context as it was; while the
  // sample runs, the depth counts one bounce deeper.
  const int savedFlags = rc.flags;
  rc.flags |= KUtils::RC_MAP_SAMPLE;
  rc.reflectionDepth += 1;
  out = rc.evalLights(brdf);
  brdf.traceForward(rc, allowDiffuse_);
  // The traced light is read from rc.resultColor and added to the direct light.
  out += rc.resultColor;
  if (record)
    record->color = packSampleColor(out);
  rc.flags = savedFlags;
  rc.reflectionDepth -= 1;
  return out;
}

KUtils::Color SSSBackScatterSampler::sample(KUtils::Color& out, const KUtils::Vector&, const KUtils::Vector&,
                                    KUtils::IrradianceSample* record) {
  out = backTransmission(*rc_, backColor_, roughness_, depth_, allowDiffuse_);
  if (record)
    record->color = packSampleColor(out);
  return out;
}

KUtils::Color backTransmission(KeloContext& rc, const KUtils::Color& backColor, float roughness, float depth, int allowDiffuse) {
  KUtils::Color out(0.0f);
  if (!rc.renderer)
    return out;
  KeloContext* beyond = rc.newContinuationContext(0);
  // The continuation ray starts at the shading hit and skips its primitive. Every path after this
  // line releases the context.
  beyond->rayMin = rc.hitDist;
  beyond->skipPrimitiveId = rc.primitiveId;
  beyond->reflectionDepth = rc.reflectionDepth + 1;
  beyond->flags |= KUtils::RC_MAP_SAMPLE;
  KUtils::RayRecord hit;
  const int found = rc.renderer->getCore()->trace(*beyond, hit);
  // tHit is measured along the ray, so the distance is scaled by the direction's length. A hit at
  // 10 and an exit at 11 with a unit direction give a thickness of 1, and a depth of 2 then halves
  // the light.
  const float thickness = float((hit.tHit - rc.hitDist) * double(rc.rayDirCopy.length()));
  if (found && thickness < depth) {
    beyond->setHit(hit);
    if (beyond->hitSide) {
      DiffuseBRDF_roughness brdf(backColor, lightWeighting(*beyond), roughness, 0);
      const KUtils::Color direct = beyond->evalLights(brdf);
      beyond->setTransparentResult();
      if (beyond->channelWriter)
        beyond->channelWriter->setSeenThrough(1);
      brdf.traceBSDFForward(*beyond, allowDiffuse);
      out = (direct + beyond->resultColor) * (1.0f - thickness / depth);
    }
  }
  rc.releaseContinuationContext(beyond);
  return out;
}
