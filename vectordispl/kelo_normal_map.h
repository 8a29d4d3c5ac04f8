// The normal map: a tangent-space normal map from its one sub-texture, turned into a bump perturbation on the
// renderer's bump basis of a map channel. As a colour texture it passes the sub-texture's colour on.
#pragma once

#include <hostsdk.h>

#include "plugin/one_block_references.h"
#include "plugin/texture_glue.h"

class KeloNormalMap : public OneBlockReferences<TextureGlue<KeloNormalMap>> {
 public:
  KeloNormalMap();

  TSTR SubAnimName(int) override { return TSTR("KeloNormalMap Parameters"); }

  int NumSubTexmaps() override { return 1; }
  Texmap* GetSubTexmap(int) override;
  void SetSubTexmap(int, Texmap* map) override;
  TSTR GetSubTexmapSlotName(int) override { return TSTR("Normal map"); }
  int SubTexmapOn(int) override { return 1; }

  // A fresh block, not the descriptor's reset.
  void Reset() override;
  void Update(TimeValue t, Interval& valid) override;
  AColor EvalColor(ShadeContext& sc) override;
  float EvalMono(ShadeContext& sc) override;
  Point3 EvalNormalPerturb(ShadeContext& sc) override;
  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

  // Back to a new texture's cache: no sub-texture, channel 1.
  void clearCache();

 private:
  Texmap* texture_ = nullptr;  // owned by the block
  int channel_ = 1;
};
