// What the car paint hands the renderer for a shading point: a clear coat over metallic flakes over a base layer
// (a glossy reflection over a diffuse colour), coat and base each behind a bump sampler of their own.
#pragma once

#include <kelocore.h>

#include "bitmaps/bmp_float_buf.h"
#include "carpaint/blinn_bsdf.h"
#include "carpaint/bump_brdf_sampler.h"
#include "carpaint/car_paint_shading_params.h"
#include "carpaint/diffuse_brdf.h"
#include "carpaint/flake_orientation.h"
#include "carpaint/flakes_bsdf.h"

namespace KUtils {

class CarPaintBSDF : public LayeredBSDF {
 public:
  // Sets every layer up for the shading point of rc from `params` (filled by the material beforehand) and the
  // material's flake maps (no maps: the flake layer passes everything). The context's shading normal is the same
  // afterwards; it carries each bump only while its layer is set up.
  void init(KeloContext& rc, int binCount, MipMapBmpFloatBuf* const* maps, const FlakeOrientationTable* orientationTable,
            int cellsPerSide, int filtering);

  // The stack answers as a whole: one surface that is always there, sampled through its layers.
  int isEnabled() override { return 1; }
  int getNumSamples(const KeloContext&) override { return 0; }

  MyDiffuseBRDF diffuse;
  WardBSDF baseReflection;
  LayeredBSDF baseLayer;         // the reflection over the diffuse colour
  BumpBRDFSampler baseBump;      // around the base layer
  BumpBRDFSampler coatBump;      // around the coat
  FlakesBSDF flakes;
  BlinnBSDF coat;
  CarPaintShadingParams params;

  // The part of the light the coat lets through to the layers below at the shading point: one minus its Schlick
  // reflectance for the strength as the reflectance at normal incidence (kept within [0, 1]).
  static float coatWeight(const KeloContext& rc, float coatStrength);
};

}  // namespace KUtils
