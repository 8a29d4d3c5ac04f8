// The glossy lobes: Blinn (the clear coat) and, derived from it, Ward (the base reflection).
#pragma once

#include <kelocore.h>

#include "plugin/lobe_frame.h"

namespace KUtils {

class BlinnBSDF : public BRDFSampler, public BSDFSampler {
 public:
  BlinnBSDF() = default;
  virtual ~BlinnBSDF() = default;

  // Sets the lobe up for a shading point. singleSidedNoTrace: no reflection on the back side.
  void init(const KeloContext& rc, const Color& color, const Color& transparencyIn, float glossiness, int subdivs,
            float cutoffIn, int singleSidedNoTrace, int doubleSidedIn, int traceModeIn, int samplerIdIn);

  // BRDFSampler
  Color getDiffuseColor(Color& mult) override;
  Color getLightMult(Color& mult) override;
  Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
             int flags) override;
  void traceForward(KeloContext& rc, int allowDiffuse) override;
  int getNumSamples(const KeloContext& rc) override;
  Color getTransparency(const KeloContext&) override { return transparency; }
  KeloContext* getNewContext(const KeloContext& rc, int& samplerIdOut, int allowDiffuse) override;
  float setupContext(const KeloContext& parent, KeloContext& child, float u, int) override;
  const int* getRenderChannels() override { return RenderChannelsInfo::reflectChannels; }

  // The lobe itself. Directions: viewDir towards the surface, lightDir and the sampled direction away from it.
  virtual void sampleDirection(float u1, float u2, const Vector& viewDir, Vector& dir, float& density);
  virtual float lobeValue(const Vector& lightDir, const Vector& viewDir);
  virtual float lobeDensity(const Vector& lightDir, const Vector& viewDir);
  // Blinn: a Phong exponent, -1 for a mirror.
  virtual float exponentFromGlossiness(float glossiness);

  // BSDFSampler
  BRDFSampler* getBRDF(BSDFSide side) override;

  Color reflectionColor;
  Color transparency;
  float paramU = 0.0f, paramV = 0.0f;  // from the glossiness: equal
  int sampleCount = 0;
  float cutoff = 0.0f;
  Vector normal, geomNormal;           // negated when the back side was hit
  LobeFrame frame;
  InverseFrame inverseFrame;
  int noTrace = 0;
  int hitSide = 0, doubleSided = 0, maxDepth = 0;
  int traceMode = 0;                   // 1 traces reflections, 0 gives highlights only
  int samplerId = 1;

 protected:
  // The Z coordinate of the normalised frame coordinates of h; 0 for a vector shorter than minLength.
  float frameCosine(const Vector& h, float minLength) const;

 private:
  KeloContext* child_ = nullptr;
};

class WardBSDF : public BlinnBSDF {
 public:
  void sampleDirection(float u1, float u2, const Vector& viewDir, Vector& dir, float& density) override;
  float lobeValue(const Vector& lightDir, const Vector& viewDir) override;
  float lobeDensity(const Vector& lightDir, const Vector& viewDir) override;
  // Ward: the roughness (1 - g)^2.
  float exponentFromGlossiness(float glossiness) override;
};

}  // namespace KUtils
