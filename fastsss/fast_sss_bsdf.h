// What the fast subsurface-scattering material hands the renderer for a shading point: towards the renderer's
// lighting an opaque rough diffuse surface; its forward trace gives the scattered light instead.
#pragma once

#include <kelocore.h>

#include "fastsss/diffuse_brdf_roughness.h"

class KeloFastSSS;

class FastSSSBSDF : public DiffuseBRDF_roughness {
 public:
  const KeloFastSSS* material = nullptr;
  KUtils::Color shallow, deep, back;  // the lobe colours at the point
  int simpleShading = 1;               // see simpleShadingFlag

  // Black with the light untouched for a point shaded in full (its light comes through the scattering); the rough
  // diffuse for a point shaded the simple way.
  KUtils::Color eval(const KUtils::KeloContext& rc, const KUtils::Vector& dir, KUtils::Color& light,
                     KUtils::Color& origLight, float lightDensity, int flags) override;
  // The scattered light of the material's algorithm, opaque, also written to the material's render channels.
  void traceForward(KUtils::KeloContext& rc, int allowDiffuse) override;
  KUtils::BRDFSampler* getBRDF(KUtils::BSDFSide side) override {
    return side == KUtils::BSDF_FRONT ? this : nullptr;
  }
};
