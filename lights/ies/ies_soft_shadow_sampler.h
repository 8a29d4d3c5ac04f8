// The IES light's sampler of its luminous shape: one shadow ray to a point of the shape per sample. The direct
// light runs it on the stack through the adaptive sampler; the renderer's light loop takes it from the light's
// per-thread pool as a light sampler.
#pragma once

#include <kelocore.h>

class KeloIESObjLightDesc;

class IESSoftShadowSampler : public KUtils::AdaptiveColorSampler, public KUtils::LightSampler {
 public:
  IESSoftShadowSampler() = default;
  IESSoftShadowSampler(const KeloIESObjLightDesc* desc, KUtils::BRDFSampler* brdf, const KUtils::Vector& p,
                       const KUtils::Color& light, int traceShadows)
      : desc_(desc), brdf_(brdf), point_(p), light_(light), traceShadows_(traceShadows) {}
  ~IESSoftShadowSampler() = default;

  // A pooled sampler handed out for the descriptor: startSampling sets up the rest for a point.
  void reset(const KeloIESObjLightDesc* desc) {
    desc_ = desc;
    brdf_ = nullptr;
    traceShadows_ = 1;
  }

  // Adaptive sampler: the BRDF's answer for one point of the shape, shadowed.
  KUtils::Color sampleColor(const KUtils::KeloContext& rc, KUtils::KeloContext& ray, float u) override;
  float multResult(float factor) override;

  // Light sampler. The IES light names no sample count of its own: 0.
  int getNumSamples() override;
  KUtils::KeloContext* startSampling(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf, float& samplerKey,
                                     int& lightFlags) override;
  float sampleDirection(const KUtils::KeloContext& rc, KUtils::KeloContext& ray, float u) override;
  void fillSample(const KUtils::KeloContext& rc, const KUtils::KeloContext& ray, KUtils::LightSample& sample) override;
  double getMaxDistance() override { return 1e18; }
  void getDensities(const KUtils::KeloContext&, float& emission, float& atPoint) override {
    emission = 1.0f;
    atPoint = 0.5f;
  }

 private:
  const KeloIESObjLightDesc* desc_ = nullptr;
  KUtils::BRDFSampler* brdf_ = nullptr;
  KUtils::Vector point_;      // the biased shading point
  KUtils::Color light_;       // the unshadowed light from the centre
  int traceShadows_ = 1;      // the caller's shadow switch
  KUtils::Vector shapePoint_;  // the sample's point on the shape
  KUtils::Vector toShape_;     // from the shading point to it
  float distance_ = 0.0f;
  KUtils::Color transmission_;  // of the last shadow ray
};
