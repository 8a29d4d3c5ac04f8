// For tests: what a material keeps to itself, read through a class derived from it.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>
#include <kelorender.h>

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

// A render of two threads begun on a material for the life of the object, with a shading context of its
// renderer (and the host shade context around it); the render ends with the object.
template <class Material>
struct MaterialRender {
  explicit MaterialRender(Material& m) : material(m) {
    rc.renderer = &renderer;
    material.renderBegin(0, &renderer);
  }
  MaterialRender(const MaterialRender&) = delete;
  MaterialRender& operator=(const MaterialRender&) = delete;
  ~MaterialRender() { material.renderEnd(&renderer); }

  Material& material;
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer{core, 2};
  KUtils::KeloContext rc;
  KUtils::KeloShadeContext sc{rc, nullptr, 0};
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
