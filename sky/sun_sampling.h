// The sun's sampling: directions uniform in the cone of the sun disc, the stack sampler of direct light and the
// pooled light sampler through which the renderer drives the same sampling.
#pragma once

#include <kelocore.h>

#include "sky/sun_sky.h"

namespace KUtils {

// The sampling constant the sun's sample sequences are keyed with.
constexpr float sunSamplerKey = 1.7207348e-6f;

// The frame of the sun's cone: w along the sun direction.
struct SunCone {
  Vector u, v, w;
  float cosRadius = 1.0f;
  explicit SunCone(const SunSkyData& model);
  // The direction for the sample values: cos theta uniform in [cos alpha, 1], phi = 2 pi s2.
  Vector direction(float s1, float s2) const;
};

// Whether any of the sun disc is above the surface with normal n.
bool sunAboveSurface(const SunSkyData& model, const Vector& n);
// The shadow rays' origin: the hit point, moved by the bias along the shading normal except for sample rays.
Vector sunSampleOrigin(const KeloContext& rc, float shadowBias);
// The eval flags of the sun's light: diffuse and specular by the settings; no specular on rays after a diffuse
// bounce when the renderer keeps glossy caustics off.
int sunLightFlags(const KeloContext& rc, const SunParams& params);

// Hands a context the sun spawned for its shadow rays to the light that casts them.
class SunSkySetupContextProc {
 public:
  virtual ~SunSkySetupContextProc() = default;
  virtual void setupContext(KeloContext& spawned) = 0;
};

// The direct light of the sun at the context's point through the BRDF: shadowSubdivs^2 samples in the cone, one
// shadow ray each, and a single shadowed sample along the sun's direction for suns too small to sample. Shadow
// rays go through the renderer's atmospheric path when asked, else they are fast shadow rays. The context spawned
// for the shadow rays goes to setupProc, when one is given.
Color sunDirectLight(const SunSkyData& model, const KeloContext& rc, BRDFSampler& brdf, int traceShadows,
                     int atmospheric = 0, SunSkySetupContextProc* setupProc = nullptr);

// The pooled light sampler of the sun.
class SunLightSampler : public LightSampler {
 public:
  const SunSkyData* model = nullptr;

  int getNumSamples() override;
  KeloContext* startSampling(const KeloContext& rc, BRDFSampler& brdf, float& samplerKey, int& lightFlags) override;
  float sampleDirection(const KeloContext& rc, KeloContext& rayContext, float u) override;
  void fillSample(const KeloContext& rc, const KeloContext& rayContext, LightSample& sample) override;
  double getMaxDistance() override { return 1e18; }
  void getDensities(const KeloContext& rc, float& emission, float& atPoint) override;

 private:
  Vector origin_, u_, v_, w_;
  float cosRadius_ = 1.0f;
};

// One photon of the sun through the photon context (its power scaled): it leaves the emission disc around the
// target in a direction inside the sun's cone.
void emitSunPhoton(const SunSkyData& model, PhotonContext& pc, float powerScale);

}  // namespace KUtils
