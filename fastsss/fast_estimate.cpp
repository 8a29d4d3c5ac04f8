/*
 * Computes the scattered light at a shading point. Points that are not diffuse bounces get the
 * indirect diffuse term first. After that comes either back-transmission or reads of the light map
 * and back-scatter map whose handles the material registered at render start. During the camera
 * prepass the maps are read with the combined lobe colour. In the main pass the shallow and deep
 * reads are split by each lobe's share of that colour.
 */
#include "fastsss/fast_estimate.h"

#include "fastsss/fast_sss_bsdf.h"
#include "fastsss/kelo_fast_sss.h"
#include "fastsss/sss_samplers.h"

using KUtils::KeloContext;

namespace {

// v s / sd per channel, 0 in a channel where sd is not positive.
KUtils::Color lobeShare(const KUtils::Color& v, const KUtils::Color& lobe, const KUtils::Color& sd) {
  // With shallow 0.2 and deep 0.6 in a channel, sd is 0.8, so the shallow read keeps 0.25 of
  // itself and the deep read 0.75.
  const auto share = [](float x, float l, float total) { return total > 0.0f ? x * l / total : 0.0f; };
  return KUtils::Color(share(v.r, lobe.r, sd.r), share(v.g, lobe.g, sd.g), share(v.b, lobe.b, sd.b));
}

KUtils::Color evaluated(KUtils::IrradianceMap& map, KeloContext& rc, KUtils::IrradianceSampler& sampler, const KUtils::Color& lobe) {
  KUtils::Color v;
  // v is only scratch; the map's return value is the answer.
  return map.evaluate(v, rc, sampler, 0, lobe, nullptr);
}

}  // namespace

KUtils::Color fastEstimate(const FastSSSBSDF& bsdf, KeloContext& rc, int allowDiffuse) {
  if (!rc.renderer)
    return KUtils::Color(0.0f);
  const FastSSSParams& p = bsdf.material->params();
  KUtils::KeloCore& core = *rc.renderer->getCore();
  KUtils::IrradianceMap* lightMap = core.getIrradianceMap(rc, bsdf.material->lightMap().handle);
  KUtils::IrradianceMap* backMap = core.getIrradianceMap(rc, bsdf.material->backScatterMap().handle);
  const KUtils::Color& s = bsdf.shallow;
  const KUtils::Color& d = bsdf.deep;
  const KUtils::Color& b = bsdf.back;
  // The back lobe alone never reaches the maps or back-transmission: a point whose shallow and
  // deep colours are black comes out black.
  if ((s.intensity() + d.intensity()) * 0.5f < 1e-6f)
    return KUtils::Color(0.0f);
  const KUtils::Color sd = s + d;

  // The diffuse part: the indirect light on the surface, except at points reached by a diffuse bounce.
  const bool bouncePoint = rc.diffuseDepth >= 1 || (rc.flags & KUtils::RC_AFTER_DIFFUSE);
  KUtils::Color total(0.0f);
  if (!bouncePoint) {
    rc.setTransparentResult();
    if (rc.channelWriter)
      rc.channelWriter->setSeenThrough(1);
    // A one-sided, unweighted lobe of sd fills rc.resultColor, and leaves its opacity and cleared
    // transparency in rc.
    DiffuseBRDF_roughness(sd, 0, p.diffuseRoughness, 0).traceForward(rc, allowDiffuse);
    total = rc.resultColor;
  }

  if (bsdf.simpleShading || !lightMap) {
    if (!bouncePoint)
      total += backTransmission(rc, b, p.diffuseRoughness, p.backscatterDepth, allowDiffuse);
    return total;
  }

  const float roughness = p.diffuseRoughness;
  const bool prepass = rc.passMode == KUtils::PASS_PREPASS && (rc.flags & KUtils::RC_CAMERA) &&
                       !(rc.flags & KUtils::RC_AFTER_DIFFUSE);
  if (prepass) {
    if (!rc.hitSide) {
      SSSLightMapSampler sampler(allowDiffuse, &rc, p.shallowRadius, sd, roughness);
      total += evaluated(*lightMap, rc, sampler, sd);
    }
    // In the prepass, back scatter is read only at primary hits that are not bounce points.
    if (backMap && b.intensity() > 0.001f && rc.reflectionDepth == 0 && !bouncePoint) {
      SSSBackScatterSampler sampler(allowDiffuse, &rc, p.backRadius, p.backscatterDepth, b, roughness);
      total += evaluated(*backMap, rc, sampler, b);
    }
    return total;
  }
  // Back-facing hits skip the shallow read but keep the deep and back reads.
  if (s.intensity() > 0.001f && !rc.hitSide) {
    SSSLightMapSampler sampler(allowDiffuse, &rc, p.shallowRadius, sd, roughness);
    total += lobeShare(evaluated(*lightMap, rc, sampler, s), s, sd);
  }
  if (d.intensity() > 0.001f) {
    SSSLightMapSampler sampler(allowDiffuse, &rc, p.deepRadius, sd, roughness);
    total += lobeShare(evaluated(*lightMap, rc, sampler, d), d, sd);
  }
  if (backMap && b.intensity() > 0.001f) {
    SSSBackScatterSampler sampler(allowDiffuse, &rc, p.backRadius, p.backscatterDepth, b, roughness);
    total += evaluated(*backMap, rc, sampler, b);
  }
  return total;
}
