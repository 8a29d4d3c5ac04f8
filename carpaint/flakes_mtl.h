// The flakes material on the host side: the car paint's flake layer on its own, with its options and four
// texture slots, and the values Update caches for the renderer.
#pragma once

#include <hostsdk.h>

#include "carpaint/flake_material.h"
#include "carpaint/flakes_bsdf.h"

class FlakesMtl : public FlakeMaterial<FlakesMtl, 4, KUtils::RenderMtlGlue<KUtils::FlakesBSDF>> {
 public:
  static const TexmapSlot kTexmapSlots[kSlotCount];

  FlakesMtl();

  void Update(TimeValue t, Interval& valid) override;
  // The flakes material has no diffuse part to show the host.
  Color GetDiffuse(int = 0, BOOL = FALSE) override { return Color(0.0f, 0.0f, 0.0f); }
  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

 protected:
  // The texture rows, in sub-texture order.
  enum Row { flakeColorRow, flakeGlossinessRow, flakeOrientationRow, environmentRow };

  // The record of the shading point of rc: the flake layer with its textures, unless the context wants no texture
  // evaluation. The base and coat fields stay zero: the flakes BSDF reads none of them.
  CarPaintShadingParams shadingParams(const KUtils::KeloContext& rc) const;

  // Sets a pooled flakes BSDF up for the shading point: the record, the mapping frame of the material's mapping
  // (also for a context without textures) and the flake maps; the flakes let through what they do not cover.
  void setupBSDF(KUtils::FlakesBSDF& bsdf, KUtils::KeloContext& rc, int flags) override;

  // Cached by Update, besides the options and the flake layer: the trace switch itself.
  int traceReflections = 0;
};
