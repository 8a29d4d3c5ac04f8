// For the textures' tests: a sub-texture answering a set colour, mono and perturbation, counting its updates.
#pragma once

#include <hostsdk.h>
#include <platform/host/test_texmap.h>

class FixedTexmap : public ConstantTexmap {
 public:
  explicit FixedTexmap(AColor c, float mono = 0.0f, Point3 perturb = Point3()) : mono(mono), perturb(perturb) {
    color = c;
  }
  float EvalMono(ShadeContext&) override { return mono; }
  Point3 EvalNormalPerturb(ShadeContext&) override { return perturb; }
  void Update(TimeValue, Interval&) override { ++updates; }
  ReferenceTarget* Clone(RemapDir&) override { return new FixedTexmap(color, mono, perturb); }

  float mono;
  Point3 perturb;
  int updates = 0;
};
