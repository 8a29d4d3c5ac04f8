#include "carpaint/kelo_car_paint_mtl.h"

#include <gtest/gtest.h>

#include <hostsdk.h>

#include <memory>

#include "carpaint/test_material_internals.h"

namespace {

struct CarPaint : MaterialInternals<KeloCarPaintMtl> {
  static int& reflections(KeloCarPaintMtl& m) { return m.*(&CarPaint::reflectionFlags); }
  static Color& base(KeloCarPaintMtl& m) { return m.*(&CarPaint::baseColor); }
  static float& coat(KeloCarPaintMtl& m) { return m.*(&CarPaint::coatStrength); }
  static int& seed(KeloCarPaintMtl& m) { return m.*(&CarPaint::flakeSeed); }
};

struct DeleteThis {
  void operator()(Animatable* object) const { object->DeleteThis(); }
};

class CarPaintTest : public testing::Test {
 protected:
  void update() {
    Interval valid = FOREVER;
    material->Update(0, valid);
  }

  std::unique_ptr<KeloCarPaintMtl, DeleteThis> material{new KeloCarPaintMtl()};
  IParamBlock2* block = material->GetParamBlock(0);
};

// The three layers' switches count only while tracing reflections is on.
TEST_F(CarPaintTest, ReflectionFlagsFollowTheSwitches) {
  const struct {
    int trace, base, flake, coat, flags;
  } cases[] = {{0, 1, 1, 1, 0}, {1, 0, 0, 1, 4}, {1, 1, 0, 0, 1}, {1, 0, 1, 0, 2}, {1, 1, 1, 1, 7}, {1, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    block->SetValue(pb_trace_reflections, 0, c.trace);
    block->SetValue(pb_base_trace_reflections, 0, c.base);
    block->SetValue(pb_flake_trace_reflections, 0, c.flake);
    block->SetValue(pb_coat_trace_reflections, 0, c.coat);
    update();
    EXPECT_EQ(CarPaint::reflections(*material), c.flags) << c.trace << c.base << c.flake << c.coat;
  }
}

TEST_F(CarPaintTest, UpdateCachesTheBlocksValues) {
  block->SetValue(pb_base_color, 0, Color(0.1f, 0.2f, 0.3f));
  block->SetValue(pb_coat_strength, 0, 0.5f);
  block->SetValue(pb_flake_seed, 0, 42);
  update();
  EXPECT_EQ(CarPaint::base(*material), Color(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(CarPaint::coat(*material), 0.5f);
  EXPECT_EQ(CarPaint::seed(*material), 42);
}

// A multiplier of 0 switches its slot off: the texture is neither fetched nor updated.
TEST_F(CarPaintTest, TextureSlotsFollowSwitchAndMultiplier) {
  auto* baseTexture = new CountingTexmap;
  auto* environment = new CountingTexmap;
  material->SetSubTexmap(0, baseTexture);
  material->SetSubTexmap(10, environment);

  block->SetValue(pb_texmap_base_color_multiplier, 0, 0.0f);
  update();
  EXPECT_EQ(CarPaint::onSwitch(*material, 0), 0);
  EXPECT_EQ(CarPaint::texture(*material, 0), nullptr);
  EXPECT_EQ(baseTexture->updates, 0);
  EXPECT_EQ(CarPaint::amount(*material, 10), 1.0f);
  EXPECT_EQ(CarPaint::texture(*material, 10), environment);
  EXPECT_EQ(environment->updates, 1);

  block->SetValue(pb_texmap_base_color_multiplier, 0, 50.0f);
  Interval valid = FOREVER;
  material->Update(25, valid);
  EXPECT_EQ(CarPaint::onSwitch(*material, 0), 1);
  EXPECT_FLOAT_EQ(CarPaint::amount(*material, 0), 0.5f);
  EXPECT_EQ(CarPaint::texture(*material, 0), baseTexture);
  EXPECT_EQ(baseTexture->updates, 1);
  EXPECT_EQ(baseTexture->lastTime, 25);

  block->SetValue(pb_texmap_environment_override_on, 0, 0);
  update();
  EXPECT_EQ(CarPaint::onSwitch(*material, 10), 0);
  EXPECT_EQ(CarPaint::texture(*material, 10), nullptr);
  // A slot with its texture but nothing else: every other slot is empty.
  EXPECT_EQ(CarPaint::texture(*material, 11), nullptr);
  EXPECT_EQ(CarPaint::onSwitch(*material, 11), 1);
  EXPECT_FLOAT_EQ(CarPaint::amount(*material, 11), 0.3f);
}

// The base colour is no flake-map parameter: only the material's own validity lapses.
TEST_F(CarPaintTest, BaseColorChangeKeepsTheFlakeMaps) {
  update();
  block->SetValue(pb_base_color, 0, Color(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(CarPaint::validity(*material).Empty());
  EXPECT_FALSE(CarPaint::flakeMapValidity(*material).Empty());
}

TEST_F(CarPaintTest, DiffuseIsTheBaseColor) {
  EXPECT_EQ(material->GetDiffuse(), Color(0.3f, 0.4f, 0.5f));
  block->SetValue(pb_base_color, 0, Color(0.7f, 0.6f, 0.5f));
  EXPECT_EQ(material->GetDiffuse(), Color(0.7f, 0.6f, 0.5f));
}

}  // namespace
