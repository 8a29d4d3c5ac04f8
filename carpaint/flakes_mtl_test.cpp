/*
 * Tests the flakes material through MaterialInternals and MaterialRender. They check that Update
 * caches the trace switch and the flake colour, that the switch alone sets the record's reflection
 * flags, and that the diffuse colour stays black. The shading test runs frameBegin twice: first
 * with a map size no cell fits, where the build fails with one warning but a pooled BSDF still
 * comes with zero flakes and full transparency, then with a working size, where some points are
 * covered. A thread index outside the pools must get no BSDF at all.
 */
#include "carpaint/flakes_mtl.h"

#include <gtest/gtest.h>

#include <hostsdk.h>

#include <memory>

#include "carpaint/test_material_internals.h"

namespace {

struct Flakes : MaterialInternals<FlakesMtl> {
  // A pointer to member named through the derived struct reaches the protected fields of the
  // material.
  static int& trace(FlakesMtl& m) { return m.*(&Flakes::traceReflections); }
  static Color& flakes(FlakesMtl& m) { return m.*(&Flakes::flakeColor); }
};

struct DeleteThis {
  // Materials are freed with DeleteThis rather than delete.
  void operator()(Animatable* object) const { object->DeleteThis(); }
};

TEST(FlakesMtl, UpdateKeepsTheTraceSwitchItself) {
  std::unique_ptr<FlakesMtl, DeleteThis> material(new FlakesMtl());
  IParamBlock2* block = material->GetParamBlock(0);
  for (int on : {0, 1}) {
    block->SetValue(pb_trace_reflections, 0, on);
    // The colour changes with `on`, so each pass changes the block and Update must recache.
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
    // The record is read through MaterialInternals.
    EXPECT_EQ(Flakes::record(*material, rc).reflectionFlags, c.flags) << c.trace;
  }
}

// Without flake maps (their build failed) the material still shades: a BSDF without flakes that lets all light
// through. With maps, points the flakes cover reflect.
TEST(FlakesMtl, ShadesWithAndWithoutFlakeMaps) {
  std::unique_ptr<FlakesMtl, DeleteThis> material(new FlakesMtl());
  material->GetParamBlock(0)->SetValue(pb_flake_density, 0, 4.0f);
  Interval valid = FOREVER;
  material->Update(0, valid);
  MaterialRender<FlakesMtl> render(*material);
  KUtils::KeloContext& rc = render.rc;
  KUtils::KeloRenderer& renderer = render.renderer;
  // Index 1 lies within the pools that frameBegin sets up; index 2 below does not.
  rc.threadIndex = 1;
  rc.normal = rc.geomNormal = KUtils::Vector(0.0f, 0.0f, 1.0f);
  rc.rayDir = KUtils::Vector(0.0f, 0.0f, -1.0f);

  // 3 cut to a multiple of four is 0, which gives no cell, so init fails and one warning is
  // logged.
  Flakes::mapSize(*material) = 3;  // no cell fits: the build fails
  material->frameBegin(0, &renderer);
  ASSERT_EQ(render.core.getLog()->warnings().size(), 1u);
  KUtils::BSDFSampler* bsdf = material->acquireBSDF(rc, 0);
  ASSERT_NE(bsdf, nullptr);
  auto* flakes = static_cast<KUtils::FlakesBSDF*>(bsdf);
  EXPECT_EQ(flakes->flakeCount, 0);
  EXPECT_EQ(flakes->getTransparency(rc), KUtils::Color(1.0f));
  material->releaseBSDF(rc, bsdf);

  // The working build adds no warning, so the count stays at 1.
  Flakes::mapSize(*material) = 64;
  material->frameBegin(0, &renderer);
  int covered = 0;
  for (int i = 0; i < 64; ++i) {
    // Steps of 0.37 and 0.11 spread the 64 points over many cells so that some land on flakes.
    rc.uvw = KUtils::Vector(0.37f * float(i), 0.11f * float(i), 0.0f);
    bsdf = material->acquireBSDF(rc, 0);
    ASSERT_NE(bsdf, nullptr);
    covered += static_cast<KUtils::FlakesBSDF*>(bsdf)->flakeCount > 0;
    material->releaseBSDF(rc, bsdf);
  }
  EXPECT_GT(covered, 0);
  EXPECT_EQ(render.core.getLog()->warnings().size(), 1u);

  // A thread index the pools do not have gets no BSDF.
  rc.threadIndex = 2;
  EXPECT_EQ(material->acquireBSDF(rc, 0), nullptr);
}

TEST(FlakesMtl, DiffuseIsBlackWhateverTheFlakeColor) {
  std::unique_ptr<FlakesMtl, DeleteThis> material(new FlakesMtl());
  material->GetParamBlock(0)->SetValue(pb_flake_color, 0, Color(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(material->GetDiffuse(), Color(0.0f, 0.0f, 0.0f));
}

}  // namespace
