// The sun's render-time descriptor: its own copy of the sun's settings and model, refreshed every frame, answering
// the renderer's light slots (direct light, photons and their densities, samplers pooled per render thread) and
// the host's illumination bridge.
#pragma once

#include <memory>

#include "lightbase/kelo_light_desc.h"
#include "runtime/per_thread_pools.h"
#include "sky/sun_sampling.h"

class KeloSun;

class KeloSunObjLightDesc : public KUtils::KeloLightDesc, public KUtils::SunSkySetupContextProc {
 public:
  KeloSunObjLightDesc(INode* node, KeloSun* sun);
  ~KeloSunObjLightDesc() override;

  void emitPhoton(KUtils::PhotonContext& pc, float powerScale) override;
  void getEmissionDensities(float& first, float& second) override;
  void getEmissionDensityAt(const KUtils::KeloContext& rc, float& density) override;
  // A sampler of the calling thread's pool; null before the first update and for a thread without a pool.
  KUtils::LightSampler* newLightSampler(const KUtils::KeloContext& rc) override;
  // Back to the calling thread's pool; null is ignored.
  void deleteLightSampler(const KUtils::KeloContext& rc, KUtils::LightSampler* sampler) override;
  int getLightKind() override { return 4; }
  // The sun's shadow contexts know their light.
  void setupContext(KUtils::KeloContext& spawned) override { spawned.setCastingLight(this); }

  const KUtils::SunSkyData* model() const { return model_.get(); }
  int castAtmospheric = 1;

 protected:
  void readLight(TimeValue t, RenderGlobalContext* rgc) override;
  KUtils::Color directLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf) override;
  bool lightDirection(const KUtils::KeloContext& rc, KUtils::Vector& dir, float& dotNL) override;
  KUtils::Color bridgedLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& white, BOOL shadows) override;

 private:
  using Pools = KUtils::PerThreadPools<KUtils::SunLightSampler>;
  // Makes a pool per render thread when the count changed and no sampler is out (the pools own every sampler).
  void updatePools(int threads);

  KUtils::SunParams settings_;
  std::unique_ptr<KUtils::SunSkyData> model_;
  Pools pools_;
};
