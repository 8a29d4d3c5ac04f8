// The car paint material on the host side: its parameters, texture slots and the values Update caches for the
// renderer.
#pragma once

#include <hostsdk.h>

#include "carpaint/car_paint_bsdf.h"
#include "carpaint/car_paint_shading_params.h"
#include "carpaint/flake_material.h"

class KeloCarPaintMtl : public FlakeMaterial<KeloCarPaintMtl, 12, KUtils::RenderMtlGlue<KUtils::CarPaintBSDF>> {
 public:
  static const TexmapSlot kTexmapSlots[kSlotCount];

  KeloCarPaintMtl();

  void Update(TimeValue t, Interval& valid) override;
  Color GetDiffuse(int = 0, BOOL = FALSE) override;
  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

 protected:
  // The texture rows, in sub-texture order.
  enum Row {
    baseColorRow,
    baseReflectionRow,
    baseGlossinessRow,
    flakeColorRow,
    flakeGlossinessRow,
    flakeOrientationRow,
    coatColorRow,
    coatStrengthRow,
    coatBumpRow,
    coatGlossinessRow,
    environmentRow,
    baseBumpRow,
  };

  // The record of the shading point of rc: colours, strengths and bump normals with their textures, unless the
  // context wants no texture evaluation.
  CarPaintShadingParams shadingParams(const KUtils::KeloContext& rc) const;

  // Sets a pooled car paint BSDF up for the shading point from the record and the flake maps, with the render
  // channels the renderer registered.
  void setupBSDF(KUtils::CarPaintBSDF& bsdf, KUtils::KeloContext& rc, int flags) override;

  // Cached by Update, besides the options and the flake layer.
  int reflectionFlags = 0;  // bit 0 base, bit 1 flakes, bit 2 coat trace reflections
  Color baseColor;
  float baseReflection = 0.0f;
  float baseGlossiness = 0.0f;
  Color coatColor;
  float coatStrength = 0.0f;
  float coatGlossiness = 0.0f;
};
