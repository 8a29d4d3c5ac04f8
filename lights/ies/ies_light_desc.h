// The IES light's render-time descriptor: the light's frame with the user rotations, its colour and intensity, the
// direct light of a point or of the luminous shape sampled for soft shadows, photons, and the per-thread pools of
// its light samplers.
#pragma once

#include <atomic>
#include <memory>

#include "lightbase/kelo_light_desc.h"
#include "lights/ies/ies_soft_shadow_sampler.h"
#include "lights/ies_profile.h"
#include "runtime/critical_section.h"
#include "runtime/matrix.h"
#include "runtime/per_thread_pools.h"

class KeloIES;

// The key of the IES light's sample sequences.
constexpr float iesSamplerKey = 47137.668f;

// The factor from the profile's candela to the renderer's light: (1 / m^2) k pi / s, with k the power over the
// profile's lumens, or over 4 pi^2 when the profile states none; 0 for metres per unit that are not positive, or
// when the factor is beyond a float.
float iesIntensityFactor(float power, float totalLumens, float metresPerUnit, float physicalScale);
// The viewports' intensity: the power spread over the sphere whatever the profile's lumens,
// power / 4 pi^2 pi / m^2 / s; 0 as above.
float iesViewportIntensity(float power, float metresPerUnit, float physicalScale);
// The light's colour over the mean of its channels, so that the power alone sets the intensity, at any size of the
// colour; black for a colour without a positive mean (the quotient would turn black to white) or whose quotient is not
// finite.
::Color colorOverMean(const ::Color& c);
// The current exposure control's physical scale at t; 1500 without one or for a scale that is not positive.
float physicalScale(TimeValue t);
// The host's master scale in metres per scene unit.
float sceneMetresPerUnit();
// The node's frame turned by the user rotations (degrees) about x, then -y, then -z.
KUtils::Matrix applyUserRotations(const KUtils::Matrix& m, float degreesX, float degreesY, float degreesZ);

class KeloIESObjLightDesc : public KUtils::KeloLightDesc {
 public:
  KeloIESObjLightDesc(INode* node, KeloIES* light);
  ~KeloIESObjLightDesc() override;

  void emitPhoton(KUtils::PhotonContext& pc, float powerScale) override;
  void getEmissionDensities(float& first, float& second) override {
    first = 1.0f;
    second = 0.5f;
  }
  void getEmissionDensityAt(const KUtils::KeloContext&, float& density) override { density = 0.5f; }
  // A sampler from the pool of the context's thread; null for a thread without a pool.
  KUtils::LightSampler* newLightSampler(const KUtils::KeloContext& rc) override;
  void deleteLightSampler(const KUtils::KeloContext& rc, KUtils::LightSampler* sampler) override;
  int getLightKind() override { return 2; }

  // What the light reads for the frame: render threads only read these.
  std::shared_ptr<const IESProfile> profile;
  KUtils::Transform localToWorld, worldToLocal;
  int invertible = 0;  // 0 for a node scaled to nothing: the light is black and emits nothing
  KUtils::Color colour;
  float cutoff = 0.0f;
  float shadowBias = 0.0f;
  int castShadows = 0;
  int useLightShape = 0;
  int shapeSubdivs = 1;
  int areaSpeculars = 0;
  float metresPerUnit = 1.0f;

  // The shading point the light's rays start from: moved off the surface by the bias, except on sample rays.
  KUtils::Vector biasedPoint(const KUtils::KeloContext& rc) const;
  // The light L at P from the candela towards it (0 when the light brings P nothing or stays under the cutoff);
  // writes the direction and distance to the centre.
  bool centreLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf, const KUtils::Vector& p,
                   KUtils::Color& light, KUtils::Vector& toLight, float& distance) const;
  // Diffuse and specular by the settings, no specular after a diffuse bounce when the renderer keeps glossy
  // caustics off.
  int evalFlags(const KUtils::KeloContext& rc) const;

  // For tests: whether the pools are made, and how many.
  bool poolsMade() const { return poolsReady_.load(std::memory_order_acquire); }
  int poolCount() const { return pools_.count(); }

 protected:
  void readLight(TimeValue t, RenderGlobalContext* rgc) override;
  KUtils::Color directLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf) override {
    return lightAt(rc, brdf, 1);
  }
  KUtils::Color bridgedLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& white, BOOL shadows) override {
    return lightAt(rc, white, shadows);
  }
  bool lightDirection(const KUtils::KeloContext& rc, KUtils::Vector& dir, float& dotNL) override;

 private:
  KUtils::Color lightAt(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf, int traceShadows);
  KUtils::Color pointLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf, const KUtils::Vector& p,
                           int traceShadows);
  KUtils::Color shapeLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf, const KUtils::Vector& p,
                           int traceShadows);
  // The pools for the renderer's threads, made by the first thread that asks; kept out of line so that taking
  // a sampler saves no registers for it.
  [[gnu::noinline]] void makePools(const KUtils::KeloContext& rc);

  KUtils::CriticalSection poolLock_{KUtils::CriticalSection::initSpin};
  std::atomic<bool> poolsReady_{false};
  KUtils::PerThreadPools<IESSoftShadowSampler> pools_{1000};
};

// The candela lookup mode of a context: bilinear on glossy and diffuse-bounce rays, smooth elsewhere.
int candelaMode(const KUtils::KeloContext& rc);
// The light passing a shadow ray's context: 1 - the transparency it found, not below 0.
KUtils::Color passedLight(const KUtils::KeloContext& ray);
