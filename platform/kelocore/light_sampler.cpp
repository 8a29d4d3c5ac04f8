// The renderer's evaluation of a light sampler.
#include "kelocore/light_sampler.h"

#include "kelocore/adaptive_sampler.h"
#include "kelocore/context.h"
#include "kelocore/sampling.h"

namespace KUtils {

namespace {

// Each sample of a light sampler: a direction, the shadow ray along it, the light's record and the BRDF's answer.
class LightSampleColors : public AdaptiveColorSampler {
 public:
  LightSampleColors(LightSampler& light, BRDFSampler& brdf, int flags) : light_(light), brdf_(brdf), flags_(flags) {}

  Color sampleColor(const KeloContext& rc, KeloContext& rayContext, float u) override {
    if (light_.sampleDirection(rc, rayContext, u) <= 0.0f)
      return Color(0.0f);
    rayContext.traceShadowRay();
    LightSample sample;
    light_.fillSample(rc, rayContext, sample);
    return brdf_.eval(rc, sample.dir, sample.color, sample.unshadowedColor, sample.density, flags_);
  }
  float multResult(float factor) override {
    brdf_.multiplyLight(factor);
    return factor;
  }

 private:
  LightSampler& light_;
  BRDFSampler& brdf_;
  int flags_;
};

}  // namespace

Color LightSampler::eval(const KeloContext& rc, BRDFSampler& brdf, int samples) {
  float key = 0.0f;
  int flags = 0;
  KeloContext* rayContext = startSampling(rc, brdf, key, flags);
  if (!rayContext)
    return Color(0.0f);
  LightSampleColors colors(*this, brdf, flags);
  return sampleAdaptive(colors, rc, *rayContext, samples, key);
}

float LightSampler::getDMCParam(const KeloContext& rayContext, int dimension) {
  return KUtils::getDMCParam(rayContext, dimension);
}

}  // namespace KUtils
