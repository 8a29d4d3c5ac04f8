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
  Class_ID ClassID() override { return Class_ID(0x7e57f12e, 1); }

  float mono;
  Point3 perturb;
  int updates = 0;
};

// Its class, for scenes that hold one: a loaded one has ConstantTexmap's colour, as it saves none of its own.
class FixedTexmapClassDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return new FixedTexmap(ConstantTexmap().color); }
  const MCHAR* ClassName() override { return "FixedTexmap"; }
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x7e57f12e, 1); }
  const MCHAR* Category() override { return ""; }
};
