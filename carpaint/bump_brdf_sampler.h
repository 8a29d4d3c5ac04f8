// Shades a wrapped BSDF with another shading normal (the coat bump and the base bump of the car paint).
#pragma once

#include <kelocore.h>

namespace KUtils {

class BumpBRDFSampler : public BRDFSampler, public BSDFSampler {
 public:
  static constexpr int useBumpNormal = 6;
  static constexpr int noBump = 7;

  // Written by the car paint's set-up for every shading point (it clears the wrapped BRDF). The bump normal is in the
  // context's orientation, as the context's own normal is, flipped or not.
  Vector bumpNormal;
  int bumpMode = noBump;
  BRDFSampler* brdf = nullptr;  // set by getBRDF
  BSDFSampler* bsdf = nullptr;  // the layer being bumped

  // BRDFSampler. Until getBRDF has found a wrapped BRDF, the forwarded operations answer a surface that is not
  // there: no colour, no light, no samples, fully transparent.
  Color getDiffuseColor(Color& mult) override;
  Vector getDiffuseNormal(const KeloContext& rc) override;
  Color getLightMult(Color& mult) override;
  Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
             int flags) override;
  void multiplyLight(float m) override;
  void lightFinished(int i) override;
  int isEnabled() override { return brdf ? brdf->isEnabled() : 0; }
  void traceForward(KeloContext& rc, int allowDiffuse) override;
  int getNumSamples(const KeloContext& rc) override { return brdf ? brdf->getNumSamples(rc) : 0; }
  Color getTransparency(const KeloContext& rc) override { return brdf ? brdf->getTransparency(rc) : Color(1.0f); }
  KeloContext* getNewContext(const KeloContext& rc, int& samplerId, int allowDiffuse) override;
  float setupContext(const KeloContext& parent, KeloContext& child, float u, int i) override;
  int getNumSubBRDFs() override { return brdf ? brdf->getNumSubBRDFs() : 0; }
  BRDFSampler* getSubBRDF(int i, Color& weight) override { return brdf ? brdf->getSubBRDF(i, weight) : nullptr; }

  // BSDFSampler
  BRDFSampler* getBRDF(BSDFSide side) override;
  KeloVolume* getVolume(const KeloContext& rc) override { return bsdf ? bsdf->getVolume(rc) : nullptr; }

  // The shading normal in screen space, as the normals channel holds it: N = x U + y V + z D solved for the
  // screen axes U, V and the ray direction D, answered as normalise(-x, -y, -z); (0, 0, 1) when they are degenerate.
  static Vector screenNormal(const KeloContext& rc);
};

}  // namespace KUtils
