// For tests: what a material keeps to itself, read through a class derived from it.
#pragma once

#include <hostsdk.h>

template <class Material>
struct MaterialInternals : Material {
  static Interval& validity(Material& m) { return m.*(&MaterialInternals::ivalid); }
  static Interval& flakeMapValidity(Material& m) { return m.*(&MaterialInternals::flakeMapValid); }
  static int& builtFlag(Material& m) { return m.*(&MaterialInternals::mapsBuilt); }
  static int& onSwitch(Material& m, int slot) { return (m.*(&MaterialInternals::subTextureOn))[slot]; }
  static float& amount(Material& m, int slot) { return (m.*(&MaterialInternals::subTextureAmount))[slot]; }
  static Texmap*& texture(Material& m, int slot) { return (m.*(&MaterialInternals::subTextures))[slot]; }
};

// A texture that counts its updates.
class CountingTexmap : public Texmap {
 public:
  AColor EvalColor(ShadeContext&) override { return AColor(0.2f, 0.2f, 0.2f, 0.5f); }
  Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
  void Update(TimeValue t, Interval&) override {
    ++updates;
    lastTime = t;
  }
  void Reset() override {}
  ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

  int updates = 0;
  TimeValue lastTime = -1;
};
