// The luminous shape's samples: a point of the shape, the shadow ray to it and the light it brings.
#include "lights/ies/ies_soft_shadow_sampler.h"

#include "lights/ies/ies_light_desc.h"

using namespace KUtils;

namespace {
// Directions this close to the surface's plane bring no light.
constexpr float grazing = 1e-6f;
}  // namespace

KUtils::Color IESSoftShadowSampler::sampleColor(const KeloContext& rc, KeloContext& ray, float u) {
  if (sampleDirection(rc, ray, u) <= 0.0f)
    return KUtils::Color(0.0f);
  if (desc_->castShadows && traceShadows_)
    ray.traceShadowRay();
  LightSample sample;
  fillSample(rc, ray, sample);
  return brdf_->eval(rc, sample.dir, sample.color, sample.unshadowedColor, 1e18f, sample.flags);
}

float IESSoftShadowSampler::multResult(float factor) {
  brdf_->multiplyLight(factor);
  return factor;
}

int IESSoftShadowSampler::getNumSamples() { return 0; }

KeloContext* IESSoftShadowSampler::startSampling(const KeloContext& rc, BRDFSampler& brdf, float& samplerKey,
                                                 int& lightFlags) {
  if (!desc_)
    return nullptr;
  brdf_ = &brdf;
  point_ = desc_->biasedPoint(rc);
  Vector toLight;
  float distance = 0.0f;
  if (!desc_->centreLight(rc, brdf, point_, light_, toLight, distance))
    return nullptr;
  samplerKey = iesSamplerKey;
  lightFlags = desc_->evalFlags(rc);
  KUtils::Color weight = light_;
  weight = brdf.getLightMult(weight);
  return rc.newContext(RAY_SAMPLE, weight, RC_NO_TEXTURES, rc.normal);
}

float IESSoftShadowSampler::sampleDirection(const KeloContext& rc, KeloContext& ray, float u) {
  // With the shape switched off the light is its centre, as in its own direct light.
  shapePoint_ = desc_->useLightShape ? desc_->localToWorld.transformPoint(sampleLuminousShape(
                                           *desc_->profile, u, getDMCParam(ray, 1), desc_->metresPerUnit))
                                     : desc_->localToWorld.offset;
  toShape_ = shapePoint_ - point_;
  distance_ = toShape_.length();
  if (!(distance_ > 0.0f) || dot(toShape_, rc.diffuseNormal) < grazing)
    return 0.0f;
  const Vector dir = toShape_ / distance_;
  ray.rayOrigin = TracePoint(point_);
  ray.rayDir = ray.rayDirCopy = dir;
  ray.rayMin = 0.0;
  setReflectDerivs(rc, ray, dir, 1, distance_);
  // Cleared for the shadow ray to fill: nothing held back until it finds something.
  ray.resultTransparency = KUtils::Color(0.0f);
  return 1.0f;
}

void IESSoftShadowSampler::fillSample(const KeloContext& rc, const KeloContext& ray, LightSample& sample) {
  transmission_ = desc_->castShadows && traceShadows_ ? passedLight(ray) : KUtils::Color(1.0f);
  sample.color = transmission_ * light_;
  sample.unshadowedColor = light_;
  sample.density = 1e18f;
  sample.kind = 2;
  sample.flags = desc_->evalFlags(rc);
  sample.point = shapePoint_;
  sample.normal = Vector();
  sample.dir = desc_->areaSpeculars ? toShape_ / distance_ : normalize(desc_->localToWorld.offset - point_);
}
