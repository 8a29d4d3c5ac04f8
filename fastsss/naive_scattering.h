// The "Naive" algorithm: rays from just inside the surface to nearby points of it, lit where they come out. The
// sample radius around the point is drawn per lobe (the shallow lobe within its radius, the deep lobe in the ring out
// to its radius) and remapped by the radius exponent.
#pragma once

#include <kelocore.h>

#include "fastsss/diffuse_brdf_roughness.h"
#include "plugin/lobe_frame.h"

class FastSSSBSDF;
struct FastSSSParams;

// The most samples one point takes, whatever subdivs asks for.
constexpr int kMaxNaiveSamples = 1 << 20;

// subdivs squared, in 64 bits, within [1, kMaxNaiveSamples].
int naiveSampleCount(int subdivs);

// Where one sample goes: the radius drawn for u (0 when the point has nothing to scatter), its lobe's colour and the
// probability of that lobe.
struct ScatterRadius {
  float radius = 0.0f;
  KUtils::Color color;
  float probability = 0.0f;
};
ScatterRadius drawScatterRadius(float u, const KUtils::Color& shallow, const KUtils::Color& deep,
                                float shallowRadius, float deepRadius);
// The radius remapped by the exponent: Rd (rho / Rd)^e.
float remapRadius(float rho, float deepRadius, float exponent);

// The per-point sampler the renderer's adaptive sampler runs.
class FastSSSSampler : public KUtils::AdaptiveColorSampler {
 public:
  FastSSSSampler(const FastSSSParams& params, const FastSSSBSDF& bsdf, const KUtils::KeloContext& rc, float radius,
                 const KUtils::RayRecord* probeHit);

  KUtils::Color sampleColor(const KUtils::KeloContext& rc, KUtils::KeloContext& sampleContext, float u) override;
  float multResult(float factor) override;

 private:
  float radius_;              // R: how deep below the point the sample rays start
  KUtils::Color sum_;         // of the samples taken
  KUtils::LobeFrame frame_;   // X, Y and the normal n
  KUtils::Vector start_;      // q = p - n R
  KUtils::Vector normal_;     // the shading normal
  KUtils::TracePoint point_;  // p
  const KUtils::RayRecord* probeHit_;
  DiffuseBRDF_roughness brdf_;
  const FastSSSParams& params_;
  KUtils::Color shallow_, deep_;  // the lobes at the point (deep already filtered by shallow)
};

// The probe straight into the surface under the context's point, traced without shading: where the far side is
// nearer than twice the radius, the radius shrinks to half the distance to it.
struct Probe {
  KUtils::KeloContext* context = nullptr;  // the child context the samples are traced with
  float radius = 0.0f;
  bool thin = false;  // the probe hit the far side
  KUtils::RayRecord hit;
};
Probe probeBelow(KUtils::KeloContext& rc, float radius);

// The naive estimate at the context's point; black where there is nothing to scatter over (a deep radius of 0). With
// a trace depth of 0 the sample rays start at the point itself, along its surface.
KUtils::Color naiveEstimate(const FastSSSBSDF& bsdf, KUtils::KeloContext& rc);
