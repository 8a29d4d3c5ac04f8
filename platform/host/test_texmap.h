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

// A texture that varies over texture space: the colour at u = 0 running linearly into the colour at u = 1 along u of
// channel 1 (clamped outside [0, 1]).
class RampTexmap : public ConstantTexmap {
 public:
  RampTexmap(AColor atU0, AColor atU1) : atU0_(atU0), atU1_(atU1) {}
  AColor EvalColor(ShadeContext& sc) override {
    float u = sc.UVW(1).x;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    return AColor(atU0_.r + (atU1_.r - atU0_.r) * u, atU0_.g + (atU1_.g - atU0_.g) * u,
                  atU0_.b + (atU1_.b - atU0_.b) * u, atU0_.a + (atU1_.a - atU0_.a) * u);
  }

 private:
  AColor atU0_, atU1_;
};
