// The least texture the host accepts: a constant colour, no sub-textures, no dialog. Host tests and
// the loader's test libraries derive theirs from it.
#pragma once

#include "hostsdk.h"

class ConstantTexmap : public Texmap {
 public:
  AColor color{0.2f, 0.2f, 0.2f, 0.5f};
  AColor EvalColor(ShadeContext&) override { return color; }
  Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
  void Update(TimeValue, Interval&) override {}
  void Reset() override {}
  ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};
