// The renderer's BRDF and BSDF interfaces: what a material hands the renderer for one shading point.
//
// Directions: the context's ray direction points towards the surface, light and sample directions point away
// from it. Densities are relative to the uniform hemisphere density (density times 2 pi).
#pragma once

#include "color.h"
#include "vector.h"

namespace KUtils {

class KeloContext;
class KeloVolume;

enum BSDFSide { BSDF_FRONT = 0, BSDF_BACK = 1 };

// Render-channel ids the renderer fills for reflections: reflection, reflection filter, raw reflection.
struct RenderChannelsInfo {
  static const int reflectChannels[3];
  // The screen-space normal channel.
  static constexpr int normalsChannel = 131;
};

// Evaluation flags of eval: bit 0 diffuse, bit 1 specular/glossy.
enum BRDFEvalFlags { EVAL_DIFFUSE = 1, EVAL_SPECULAR = 2 };

class BRDFSampler {
 public:
  virtual Color getDiffuseColor(Color& mult) = 0;
  virtual Vector getDiffuseNormal(const KeloContext& rc);
  virtual Color getLightMult(Color& mult) = 0;
  virtual Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight, float lightDensity,
                     int flags) = 0;
  virtual void multiplyLight(float) {}
  virtual void lightFinished(int) {}
  virtual int isEnabled() { return 1; }
  // The renderer's own shading of this BRDF: direct light, traced samples and transparency into the context's
  // result. BRDFs that override it fall back on it with BRDFSampler::traceForward.
  virtual void traceForward(KeloContext& rc, int allowDiffuse);
  virtual int getNumSamples(const KeloContext&) { return 0; }
  virtual Color getTransparency(const KeloContext& rc) = 0;
  virtual Color filterTracedColor(const KeloContext&, const Color& c) { return c; }
  virtual Color getOpacity(const KeloContext& rc);
  virtual KeloContext* getNewContext(const KeloContext& rc, int& samplerId, int allowDiffuse) = 0;
  virtual float setupContext(const KeloContext& parent, KeloContext& child, float u, int) = 0;
  virtual const int* getRenderChannels() { return nullptr; }
  virtual int getNumSubBRDFs() { return 0; }
  virtual BRDFSampler* getSubBRDF(int, Color&) { return nullptr; }
  virtual Color getSelfIllumination(const KeloContext&) { return Color(0.0f); }

 protected:
  ~BRDFSampler() = default;
};

class BSDFSampler {
 public:
  virtual BRDFSampler* getBRDF(BSDFSide side) = 0;
  // The renderer's default: the BRDF of the side that was hit traces itself forward.
  virtual void traceBSDFForward(KeloContext& rc, int allowDiffuse);
  virtual KeloVolume* getVolume(const KeloContext&) { return nullptr; }

 protected:
  ~BSDFSampler() = default;
};

}  // namespace KUtils
