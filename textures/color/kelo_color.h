// The colour texture: a constant colour times a multiplier, with an alpha. Its swatch edits the channels through the
// gamma the process-wide settings choose.
#pragma once

#include <hostsdk.h>

#include "plugin/texture_glue.h"

class KeloColor : public TextureGlue<KeloColor> {
 public:
  KeloColor();

  // Two blocks, each found by its id whichever reference holds it.
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle target) override;
  int NumSubs() override { return 2; }
  Animatable* SubAnim(int i) override;
  TSTR SubAnimName(int i) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 || subNum == 1 ? subNum : -1; }
  int NumParamBlocks() override;
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(BlockID id) override;

  int NumSubTexmaps() override { return 0; }

  // A change of either block: the colour swatch and the channels show each other, and the gamma's swatch too.
  RefResult NotifyRefChanged(const Interval& changeInterval, RefTargetHandle target, PartID& partId,
                             RefMessage message, BOOL propagate) override;

  void Update(TimeValue t, Interval& valid) override;
  AColor EvalColor(ShadeContext& sc) override;
  float EvalMono(ShadeContext& sc) override;
  Point3 EvalNormalPerturb(ShadeContext& sc) override;

  ParamDlg* CreateParamDlg(HWND editor, IMtlParams* imp) override;

  // The base data, then the process-wide gamma settings in their own chunk; every failure is answered.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Nothing is cached beyond the colour, which the next Update reads again.
  void clearCache() {}

 private:
  IParamBlock2* blocks[2] = {nullptr, nullptr};
  // The colour EvalColor answers: r, g and b already multiplied.
  AColor cached{0.5f, 0.5f, 0.5f, 1.0f};
};
