// The diffuse base lobe of the car paint.
#pragma once

#include <kelocore.h>

#include "plugin/lobe_frame.h"

namespace KUtils {

// Filled member by member for every shading point (no allocation); see the car paint BSDF's set-up.
class MyDiffuseBRDF : public BRDFSampler, public BSDFSampler {
 public:
  static constexpr int samplerId = int(0x894032ac);
  static constexpr int childFlags = 0x8010;

  Color diffuseColor;
  Color transparency;      // the part of the light this lobe passes on
  int lightWeighting = 0;  // weigh light samples against BRDF samples
  int doubleSided = 0;
  LobeFrame frame;         // filled when a sample context is made
  int hitSide = 0;
  int enabled = 1;
  Vector normalInUse;      // chosen per side by getBRDF
  Vector normal;           // shading normal, negated when the context's normal-flip flag is set

  // BRDFSampler
  Color getDiffuseColor(Color& mult) override;
  Color getLightMult(Color& mult) override;
  Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
             int flags) override;
  int isEnabled() override { return enabled != 0; }
  void traceForward(KeloContext& rc, int allowDiffuse) override;
  Color getTransparency(const KeloContext&) override { return transparency; }
  KeloContext* getNewContext(const KeloContext& rc, int& samplerIdOut, int allowDiffuse) override;
  float setupContext(const KeloContext& parent, KeloContext& child, float u, int) override;

  // BSDFSampler
  BRDFSampler* getBRDF(BSDFSide side) override;
};

}  // namespace KUtils
