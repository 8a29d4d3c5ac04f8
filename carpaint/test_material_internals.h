// For tests: what a material keeps to itself, read through a class derived from it.
#pragma once

#include <hostsdk.h>

#include "carpaint/car_paint_shading_params.h"
#include "platform/host/test_texmap.h"

template <class Material>
struct MaterialInternals : Material {
  static Interval& validity(Material& m) { return m.*(&MaterialInternals::ivalid); }
  static Interval& flakeMapValidity(Material& m) { return m.*(&MaterialInternals::flakeMapValid); }
  static int& builtFlag(Material& m) { return m.*(&MaterialInternals::mapsBuilt); }
  static int& onSwitch(Material& m, int slot) { return (m.*(&MaterialInternals::subTextureOn))[slot]; }
  static float& amount(Material& m, int slot) { return (m.*(&MaterialInternals::subTextureAmount))[slot]; }
  static Texmap*& texture(Material& m, int slot) { return (m.*(&MaterialInternals::subTextures))[slot]; }
  static KUtils::FlakesMap& maps(Material& m) { return m.*(&MaterialInternals::flakeMaps); }
  static int& mapSize(Material& m) { return m.*(&MaterialInternals::flakeMapSize); }
  static CarPaintShadingParams record(const Material& m, const KUtils::KeloContext& rc) {
    return (m.*(&MaterialInternals::shadingParams))(rc);
  }
};

// A texture of a fixed colour and bump perturbation that counts its updates and evaluations.
class CountingTexmap : public ConstantTexmap {
 public:
  AColor EvalColor(ShadeContext& sc) override {
    ++evaluations;
    return ConstantTexmap::EvalColor(sc);
  }
  Point3 EvalNormalPerturb(ShadeContext&) override {
    ++evaluations;
    return normalPerturb;
  }
  void Update(TimeValue t, Interval&) override {
    ++updates;
    lastTime = t;
  }

  Point3 normalPerturb;
  int evaluations = 0;  // colour, mono (through the colour) and bump evaluations
  int updates = 0;
  TimeValue lastTime = -1;
};
