// The two kinds of map sample the material computes: the light falling on the surface, and the light coming
// through a thin part of the object from behind. Each sampler is built on the caller's stack for one map call.
#pragma once

#include <kelocore.h>

// Light on the surface: direct light on a rough diffuse surface of the sampler's colour, plus the diffuse
// illumination. It changes the context's flags and reflection depth while it works and puts them back.
class SSSLightMapSampler : public KUtils::IrradianceSampler {
 public:
  SSSLightMapSampler(int allowDiffuse, KUtils::KeloContext* rc, float radius, const KUtils::Color& color,
                     float roughness)
      : allowDiffuse_(allowDiffuse), rc_(rc), radius_(radius), color_(color), roughness_(roughness) {}

  KUtils::Color sample(KUtils::Color& out, const KUtils::Vector&, const KUtils::Vector&,
                       KUtils::IrradianceSample* record) override;
  float getRadius() override { return radius_; }

 private:
  int allowDiffuse_;
  KUtils::KeloContext* rc_;
  float radius_;
  KUtils::Color color_;
  float roughness_;
};

// Light from behind: the back-transmission probe at the context's point.
class SSSBackScatterSampler : public KUtils::IrradianceSampler {
 public:
  SSSBackScatterSampler(int allowDiffuse, KUtils::KeloContext* rc, float radius, float depth,
                        const KUtils::Color& backColor, float roughness)
      : allowDiffuse_(allowDiffuse), rc_(rc), radius_(radius), depth_(depth), backColor_(backColor),
        roughness_(roughness) {}

  KUtils::Color sample(KUtils::Color& out, const KUtils::Vector&, const KUtils::Vector&,
                       KUtils::IrradianceSample* record) override;
  float getRadius() override { return radius_; }

 private:
  int allowDiffuse_;
  KUtils::KeloContext* rc_;
  float radius_;
  float depth_;
  KUtils::Color backColor_;
  float roughness_;
};

// The light that comes through the object from behind along the context's ray: the ray goes on beyond the hit; where
// it leaves the object (a back-side hit) closer than depth, the far side is lit as a rough diffuse surface of the
// back colour, the light weakened linearly with the thickness to nothing at depth. Black otherwise.
KUtils::Color backTransmission(KUtils::KeloContext& rc, const KUtils::Color& backColor, float roughness, float depth,
                               int allowDiffuse);
