/*
 * The "Naive" estimate at a shading point. A probe straight into the surface sets how deep the
 * sample rays start. For each sample the adaptive sampler calls sampleColor, which draws a radius
 * for one lobe, remaps it, aims a ray from the start point at a point of the tangent plane, traces
 * it and shades the exit point with its direct light and a forward trace. The samples are summed
 * in the sampler, and multResult scales that sum.
 */
#include "fastsss/naive_scattering.h"

#include <algorithm>
#include <cmath>

#include "fastsss/fast_sss_bsdf.h"
#include "fastsss/kelo_fast_sss.h"
#include "plugin/bump_normal.h"

using KUtils::KeloContext;
using KUtils::Vector;

namespace {

// The sampler key and the probe weight below are passed to the renderer unchanged.
constexpr float kTwoPi = 6.28318530718f;
// The adaptive sampler's key for these samples.
constexpr int kSamplerId = 0xfa2456;
// The probe's weight, as the renderer's glossy rays carry.
constexpr float kProbeWeight = 0.9f;
// The per-ray fields of the probe that the renderer keeps for diffuse rays and that it clears.
constexpr int kClearedRayFields = 6;

}  // namespace

int naiveSampleCount(int subdivs) {
  // The product is taken in 64 bits because 46341 squared already passes the largest int; subdivs
  // 0 gives 1 sample.
  const long long n = (long long)(subdivs) * (long long)(subdivs);
  return int(std::clamp(n, 1LL, (long long)(kMaxNaiveSamples)));
}

ScatterRadius drawScatterRadius(float u, const KUtils::Color& shallow, const KUtils::Color& deep, float shallowRadius,
                                float deepRadius) {
  ScatterRadius r;
  const float total = shallow.intensity() + deep.intensity();
  // The negated test also catches a NaN total; the default result, with radius and probability 0,
  // makes the caller return black.
  if (!(total > 0.0f))
    return r;
  // With shallow 0.3 and deep 0.1, pd = 0.25. u below pd is rescaled to [0, 1) inside the deep
  // branch: u = 0.0625 with Rs = 1 and Rd = 4 gives 1 + 3 * sqrt(0.25) = 2.5. The shallow branch
  // takes the rest: u = 0.4375 gives sqrt(0.1875 / 0.75) = 0.5. With a black shallow lobe pd is 1
  // and every u goes to the deep ring.
  const float pd = deep.intensity() / total;
  if (u < pd) {
    r.radius = shallowRadius + (deepRadius - shallowRadius) * std::sqrt(u / pd);
    r.color = deep;
    r.probability = pd;
  } else {
    r.radius = shallowRadius * std::sqrt((u - pd) / (1.0f - pd));
    r.color = shallow;
    r.probability = 1.0f - pd;
  }
  return r;
}

float remapRadius(float rho, float deepRadius, float exponent) {
  // rho = Rd maps to itself; with Rd = 4 and e = 2, rho = 2 maps to 4 * 0.5^2 = 1. It is reached
  // through naiveEstimate only with a positive deep radius.
  return deepRadius * std::pow(rho / deepRadius, exponent);
}

FastSSSSampler::FastSSSSampler(const FastSSSParams& params, const FastSSSBSDF& bsdf, const KeloContext& rc,
                               float radius, const KUtils::RayRecord* probeHit)
    : radius_(radius), normal_(rc.normal), point_(rc.hitPoint), probeHit_(probeHit), params_(params),
      shallow_(bsdf.shallow), deep_(bsdf.deep) {
  frame_.build(rc.normal);
  // The start point q lies R below the point along the normal; R = 0 starts the rays at the point
  // itself.
  start_ = rc.hitPoint.toVector() - rc.normal * radius;
  brdf_.roughness = params.diffuseRoughness;
}

KUtils::Color FastSSSSampler::sampleColor(const KeloContext&, KeloContext& ctx, float u) {
  // The second sampling dimension sets the angle; u, the first, sets the radius.
  const float u2 = KUtils::getDMCParam(ctx, 1);
  const ScatterRadius drawn =
      drawScatterRadius(u, shallow_, deep_, params_.shallowRadius, params_.deepRadius);
  if (!(drawn.radius > 0.0f) || !(drawn.probability > 0.0f))
    return KUtils::Color(0.0f);
  const float deepRadius = params_.deepRadius;
  const float remapped = remapRadius(drawn.radius, deepRadius, params_.radiusExponent);
  const float phi = kTwoPi * u2;
  const float x = remapped * std::cos(phi), y = remapped * std::sin(phi);
  const Vector target = point_.toVector() + frame_.x * x + frame_.y * y;

  // The ray runs from q towards the target and may go as far as 2 Rd.
  ctx.rayOrigin = KUtils::TracePoint(start_);
  ctx.rayDir = ctx.rayDirCopy = normalize(target - start_);
  ctx.rayMin = 0.0;
  ctx.rayMax = 2.0 * deepRadius;
  // In a thin part the far-side primitive the probe hit is skipped; -1 skips none.
  ctx.skipPrimitiveId = probeHit_ ? probeHit_->hitId : -1;
  KUtils::RayRecord hit;
  if (!ctx.renderer || !ctx.renderer->getCore()->trace(ctx, hit))
    return KUtils::Color(0.0f);
  // Only exits near the point's normal axis count, where the ray leaves the object.
  const Vector offset = KUtils::pointAlong(ctx.rayOrigin, ctx.rayDir, hit.tHit) - point_;
  // The exit's distance from the normal axis through the point; an exit beyond 2 Rd is discarded.
  const Vector lateral = offset - normal_ * dot(offset, normal_);
  if (lateral.length() > 2.0f * deepRadius)
    return KUtils::Color(0.0f);
  ctx.setHit(hit);
  // An exit whose normal faces against the ray is not where the ray leaves the object, so it gives
  // black.
  if (dot(ctx.normal, ctx.rayDir) < 0.0f)
    return KUtils::Color(0.0f);

  // The exit point, seen from outside.
  ctx.rayDir = ctx.rayDirCopy = -ctx.normal;
  ctx.hitSide = 0;
  ctx.normal = computeBumpNormal(ctx, params_.textures[kBumpSlot], params_.multipliers[kBumpSlot]);
  ctx.diffuseNormal = ctx.normal;
  brdf_.diffuseColor = drawn.color;
  brdf_.lightWeighting = ctx.renderer->useLightWeighting(ctx);
  const KUtils::Color direct = ctx.evalLights(brdf_);
  brdf_.traceForward(ctx, 1);
  // Only the direct light is divided by the lobe's probability; the forward-traced result is added
  // as it is.
  const KUtils::Color sample = direct / drawn.probability + ctx.resultColor;
  sum_ += sample;
  return sample;
}

// Scales the whole sum but returns only its red channel.
float FastSSSSampler::multResult(float factor) {
  sum_ *= factor;
  return sum_.r;
}

Probe probeBelow(KeloContext& rc, float radius) {
  Probe probe;
  probe.radius = radius;
  // The probe and the samples are traced in this one child context, flagged as glossy with weight
  // 0.9.
  probe.context = rc.newContext(KUtils::RAY_SAMPLE, KUtils::Color(kProbeWeight), KUtils::RC_GLOSSY, rc.diffuseNormal);
  KeloContext& c = *probe.context;
  std::fill(c.diffuseRayState, c.diffuseRayState + kClearedRayFields, 0);
  c.rayDir = c.rayDirCopy = -rc.normal;
  c.rayOrigin = rc.hitPoint;
  c.rayMin = 0.0;
  // The probe looks 2 R down and skips the point's own primitive.
  c.rayMax = 2.0 * radius;
  c.skipPrimitiveId = rc.primitiveId;
  // No renderer means no trace, and so no thin part.
  probe.thin = rc.renderer && rc.renderer->getCore()->trace(c, probe.hit);
  if (probe.thin)
    probe.radius = std::min(radius, float(probe.hit.tHit * 0.5));
  return probe;
}

KUtils::Color naiveEstimate(const FastSSSBSDF& bsdf, KeloContext& rc) {
  const FastSSSParams& p = bsdf.material->params();
  // A deep radius that is 0, negative or NaN, or a context with no renderer, gives black before
  // anything is traced.
  if (!(p.deepRadius > 0.0f) || !rc.renderer)
    return KUtils::Color(0.0f);
  // The probe radius is Rd times the trace depth, for example 10 * 0.5 = 5.
  Probe probe = probeBelow(rc, p.deepRadius * p.traceDepth);
  // A prepass or a light-only ray takes one sample; otherwise subdivs squared, within bounds.
  const int samples = rc.passMode == KUtils::PASS_PREPASS || (rc.flags & KUtils::RC_LIGHT_ONLY)
                          ? 1
                          : naiveSampleCount(p.subdivs);
  // The probe's hit is passed on only where the part is thin.
  FastSSSSampler sampler(p, bsdf, rc, probe.radius, probe.thin ? &probe.hit : nullptr);
  return KUtils::sampleAdaptive(sampler, rc, *probe.context, samples, float(kSamplerId));
}
