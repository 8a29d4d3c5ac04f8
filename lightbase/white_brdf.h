// A white Lambert surface as a renderer BRDF: what a light is evaluated against when a host shade context asks it
// for illumination.
#pragma once

#include <kelocore.h>

namespace KUtils {

class WhiteBRDF : public BRDFSampler, public BSDFSampler {
 public:
  Color getDiffuseColor(Color& mult) override;
  Color getLightMult(Color& mult) override { return getDiffuseColor(mult); }
  Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
             int flags) override;
  void traceForward(KeloContext& rc, int allowDiffuse) override;
  Color getTransparency(const KeloContext&) override { return Color(0.0f); }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }

  BRDFSampler* getBRDF(BSDFSide side) override { return side == BSDF_FRONT ? this : nullptr; }
};

}  // namespace KUtils
