#include "carpaint/flakes_mtl.h"

#include <gtest/gtest.h>

#include <hostsdk.h>

#include <memory>

#include "carpaint/test_material_internals.h"

namespace {

struct Flakes : MaterialInternals<FlakesMtl> {
  static int& trace(FlakesMtl& m) { return m.*(&Flakes::traceReflections); }
  static Color& flakes(FlakesMtl& m) { return m.*(&Flakes::flakeColor); }
};

struct DeleteThis {
  void operator()(Animatable* object) const { object->DeleteThis(); }
};

TEST(FlakesMtl, UpdateKeepsTheTraceSwitchItself) {
  std::unique_ptr<FlakesMtl, DeleteThis> material(new FlakesMtl());
  IParamBlock2* block = material->GetParamBlock(0);
  for (int on : {0, 1}) {
    block->SetValue(pb_trace_reflections, 0, on);
    block->SetValue(pb_flake_color, 0, Color(0.5f, 0.25f, float(on)));
    Interval valid = FOREVER;
    material->Update(0, valid);
    EXPECT_EQ(Flakes::trace(*material), on);
    EXPECT_EQ(Flakes::flakes(*material), Color(0.5f, 0.25f, float(on)));
  }
  // The environment slot applies in full.
  EXPECT_EQ(Flakes::amount(*material, 3), 1.0f);
}

// The flakes trace their reflections, and nothing else does, when tracing is on.
TEST(FlakesMtl, RecordReflectionFlags) {
  std::unique_ptr<FlakesMtl, DeleteThis> material(new FlakesMtl());
  IParamBlock2* block = material->GetParamBlock(0);
  const struct {
    int trace, flags;
  } cases[] = {{0, 0}, {1, CarPaintShadingParams::flakesReflect}};
  for (const auto& c : cases) {
    block->SetValue(pb_trace_reflections, 0, c.trace);
    Interval valid = FOREVER;
    material->Update(0, valid);
    KUtils::KeloContext rc;
    EXPECT_EQ(Flakes::record(*material, rc).reflectionFlags, c.flags) << c.trace;
  }
}

TEST(FlakesMtl, DiffuseIsBlackWhateverTheFlakeColor) {
  std::unique_ptr<FlakesMtl, DeleteThis> material(new FlakesMtl());
  material->GetParamBlock(0)->SetValue(pb_flake_color, 0, Color(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(material->GetDiffuse(), Color(0.0f, 0.0f, 0.0f));
}

}  // namespace
