// A rough diffuse surface: the lobe the fast subsurface-scattering material shows the renderer's lighting, and the
// one it lights scattering exit points and map samples with.
#pragma once

#include <kelocore.h>

class DiffuseBRDF_roughness : public KUtils::BRDFSampler, public KUtils::BSDFSampler {
 public:
  KUtils::Color diffuseColor;
  int lightWeighting = 0;  // weigh light samples against BRDF samples
  float roughness = 0.0f;  // 0 to 0.999
  int doubleSided = 0;

  DiffuseBRDF_roughness() = default;
  DiffuseBRDF_roughness(const KUtils::Color& color, int weighting, float r, int twoSided)
      : diffuseColor(color), lightWeighting(weighting), roughness(r), doubleSided(twoSided) {}

  // BRDFSampler
  KUtils::Color getDiffuseColor(KUtils::Color& mult) override;
  KUtils::Color getLightMult(KUtils::Color& mult) override { return getDiffuseColor(mult); }
  // light (dir . n)^(1 - r) (2 - r) / 2 times the colour, for the diffuse part of the flags; the light is used up.
  KUtils::Color eval(const KUtils::KeloContext& rc, const KUtils::Vector& dir, KUtils::Color& light,
                     KUtils::Color& origLight, float lightDensity, int flags) override;
  // The diffuse illumination (indirect light) times the colour; opaque.
  void traceForward(KUtils::KeloContext& rc, int allowDiffuse) override;
  KUtils::Color getTransparency(const KUtils::KeloContext&) override { return KUtils::Color(0.0f); }
  KUtils::KeloContext* getNewContext(const KUtils::KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KUtils::KeloContext&, KUtils::KeloContext&, float, int) override { return 0.0f; }

  // BSDFSampler: the front side, the back one only when double-sided.
  KUtils::BRDFSampler* getBRDF(KUtils::BSDFSide side) override;

 protected:
  // The roughness diffuse's value for the light: what eval answers.
  KUtils::Color roughDiffuse(const KUtils::KeloContext& rc, const KUtils::Vector& dir, const KUtils::Color& light,
                             float lightDensity, int flags) const;
};
