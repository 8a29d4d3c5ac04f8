// The composite texture: two sub-textures, A and B, combined channel by channel by one of seven operators, for the
// colour, the mono value and the normal perturbation.
#pragma once

#include <hostsdk.h>

#include "plugin/texture_glue.h"

class KeloCompTex : public TextureGlue<KeloCompTex> {
 public:
  KeloCompTex();

  // The one block answers for every reference index.
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int) override { return pblock; }
  void SetReference(int, RefTargetHandle target) override { pblock = static_cast<IParamBlock2*>(target); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int) override { return pblock; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  // The block, then the two sources.
  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override;
  TSTR SubAnimName(int i) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }

  // Sub-texture 0 is A, every other index B.
  int NumSubTexmaps() override { return 2; }
  Texmap* GetSubTexmap(int i) override;
  void SetSubTexmap(int i, Texmap* map) override;
  TSTR GetSubTexmapSlotName(int i) override { return TSTR(i == 0 ? "SourceA" : "SourceB"); }

  // The cache holds until the time of the last Update: every later time reads it again.
  void Update(TimeValue t, Interval& valid) override;
  AColor EvalColor(ShadeContext& sc) override;
  float EvalMono(ShadeContext& sc) override;
  Point3 EvalNormalPerturb(ShadeContext& sc) override;

  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

  // Back to a new texture's cache: no sources and no operator, which evaluates to black.
  void clearCache();

 private:
  IParamBlock2* pblock = nullptr;
  Texmap* textureA = nullptr;  // owned by the block
  Texmap* textureB = nullptr;
  int op = -1;
};
