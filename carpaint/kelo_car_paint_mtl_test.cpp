#include "carpaint/kelo_car_paint_mtl.h"

#include <gtest/gtest.h>

#include <hostsdk.h>

#include <cmath>
#include <limits>
#include <memory>

#include "carpaint/test_material_internals.h"
#include "platform/host/test_control.h"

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

// Each texture row lands in its field of the record; strength and glossiness rows stay within [0, 1].
TEST_F(CarPaintTest, TexturesBlendIntoTheRecord) {
  const struct {
    int row;
    AColor color;
    ParamID multiplier;
    float percent;
  } rows[] = {
      {0, AColor(0.2f, 0.2f, 0.2f, 0.5f), pb_texmap_base_color_multiplier, 100.0f},
      {2, AColor(-1.0f, -1.0f, -1.0f, 1.0f), pb_texmap_base_glossiness_multiplier, 100.0f},
      {5, AColor(0.8f, 0.8f, 0.8f, 1.0f), pb_texmap_flake_orientation_multiplier, 50.0f},
      {7, AColor(3.0f, 3.0f, 3.0f, 1.0f), pb_texmap_coat_strength_multiplier, 100.0f},
      {8, AColor(), pb_texmap_coat_bump_multiplier, 30.0f},
  };
  for (const auto& r : rows) {
    auto* texture = new CountingTexmap;
    texture->color = r.color;
    texture->normalPerturb = Point3(1.0f, 0.0f, 0.0f);
    material->SetSubTexmap(r.row, texture);
    block->SetValue(r.multiplier, 0, r.percent);
  }
  auto* environment = new CountingTexmap;
  material->SetSubTexmap(10, environment);
  block->SetValue(pb_environment_priority, 0, 3);
  update();

  KUtils::KeloContext rc;
  KUtils::KeloShadeContext sc(rc, nullptr, 0);
  rc.normal = KUtils::Vector(0.0f, 0.0f, 1.0f);
  rc.rayDir = KUtils::Vector(0.0f, 0.0f, -1.0f);
  const CarPaintShadingParams p = CarPaint::record(*material, rc);
  EXPECT_NEAR(p.baseColor.r, 0.35f, 1e-6f);
  EXPECT_NEAR(p.baseColor.g, 0.4f, 1e-6f);
  EXPECT_NEAR(p.baseColor.b, 0.45f, 1e-6f);
  EXPECT_EQ(p.baseReflection, 0.5f);
  EXPECT_EQ(p.baseGlossiness, 0.0f);
  EXPECT_EQ(p.flakeColor, KUtils::Color(0.3f, 0.4f, 0.8f));
  EXPECT_NEAR(p.flakeOrientation, 0.55f, 1e-6f);
  EXPECT_EQ(p.coatStrength, 1.0f);
  EXPECT_EQ(p.coatGlossiness, 1.0f);
  EXPECT_EQ(p.reflectionFlags, 7);
  EXPECT_EQ(p.environmentOverride, environment);
  EXPECT_EQ(p.environmentPriority, 3);
  const float len = std::sqrt(0.3f * 0.3f + 1.0f);
  EXPECT_NEAR(p.coatBumpNormal.x, 0.3f / len, 1e-6f);
  EXPECT_NEAR(p.coatBumpNormal.z, 1.0f / len, 1e-6f);
  EXPECT_EQ(p.coatBumpMode, CarPaintShadingParams::useBumpNormal);
  EXPECT_EQ(p.baseBumpNormal, rc.normal);
  EXPECT_EQ(p.baseBumpMode, CarPaintShadingParams::useBumpNormal);
}

// What a scene file, a script or a controller gives that is not finite stays out of the record, so that it cannot
// reach the picture: a colour's channel takes the default's (the block sees to it), and a multiplier that is not a
// number weighs nothing.
TEST_F(CarPaintTest, ColoursAndMultipliersThatAreNotFiniteStayOutOfTheRecord) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  block->SetValue(pb_base_color, 0, Color(nan, 0.25f, inf));
  block->SetValue(pb_flake_color, 0, Color(-inf, nan, 0.5f));
  block->SetValue(pb_coat_color, 0, Color(0.75f, inf, nan));
  auto* texture = new CountingTexmap;
  texture->color = AColor(0.2f, 0.2f, 0.2f, 1.0f);
  material->SetSubTexmap(6, texture);
  // The block gives a NaN that is set or loaded its default; a controller's NaN reaches the material.
  auto* multiplier = new LinearFloatControl;
  block->SetControllerByID(pb_texmap_coat_color_multiplier, 0, multiplier);
  multiplier->base = nan;
  update();
  EXPECT_EQ(CarPaint::onSwitch(*material, 6), 0);
  EXPECT_EQ(CarPaint::amount(*material, 6), 0.0f);

  KUtils::KeloContext rc;
  KUtils::KeloShadeContext sc(rc, nullptr, 0);
  rc.normal = KUtils::Vector(0.0f, 0.0f, 1.0f);
  rc.rayDir = KUtils::Vector(0.0f, 0.0f, -1.0f);
  const CarPaintShadingParams p = CarPaint::record(*material, rc);
  EXPECT_EQ(p.baseColor, KUtils::Color(0.3f, 0.25f, 0.5f));
  EXPECT_EQ(p.flakeColor, KUtils::Color(0.3f, 0.4f, 0.5f));
  EXPECT_EQ(p.coatColor, KUtils::Color(0.75f, 1.0f, 1.0f));
  EXPECT_EQ(texture->evaluations, 0);
}

// Without flake maps (their build failed) the car paint still shades; a context without textures gets the zero record.
TEST_F(CarPaintTest, ShadesWithoutFlakeMaps) {
  update();
  MaterialRender<KeloCarPaintMtl> render(*material);
  CarPaint::mapSize(*material) = 3;  // no cell fits: the build fails
  material->frameBegin(0, &render.renderer);
  ASSERT_EQ(render.core.getLog()->warnings().size(), 1u);
  KUtils::KeloContext& rc = render.rc;
  rc.normal = rc.geomNormal = KUtils::Vector(0.0f, 0.0f, 1.0f);
  rc.rayDir = KUtils::Vector(0.0f, 0.0f, -1.0f);
  for (int flags : {0, int(KUtils::RC_NO_TEXTURES)}) {
    rc.flags = flags;
    KUtils::BSDFSampler* bsdf = material->acquireBSDF(rc, 0);
    ASSERT_NE(bsdf, nullptr);
    auto* paint = static_cast<KUtils::CarPaintBSDF*>(bsdf);
    EXPECT_EQ(paint->flakes.flakeCount, 0);
    EXPECT_EQ(paint->params.baseColor, flags ? KUtils::Color(0.0f) : KUtils::Color(0.3f, 0.4f, 0.5f));
    material->releaseBSDF(rc, bsdf);
  }
}

// With the normal-flip flag the context's normal is already turned to the side that was hit: the textured path
// (bump normals from the context, mode 6, here with a bump texture) and the path without textures (no bumps) both
// give every lobe that orientation.
TEST_F(CarPaintTest, WithTheNormalFlipEveryLobeFacesTheContextsNormal) {
  for (const int row : {8, 11}) {
    auto* texture = new CountingTexmap;
    texture->normalPerturb = Point3(0.2f, 0.0f, 0.0f);
    material->SetSubTexmap(row, texture);
  }
  update();
  MaterialRender<KeloCarPaintMtl> render(*material);
  KUtils::KeloContext& rc = render.rc;
  // The outward normal (0, 0, 1), flipped.
  rc.normal = rc.geomNormal = rc.diffuseNormal = KUtils::Vector(0.0f, 0.0f, -1.0f);
  rc.normalFlip = 1;
  rc.rayDir = KUtils::normalize(KUtils::Vector(0.3f, 0.0f, 1.0f));
  for (int flags : {0, int(KUtils::RC_NO_TEXTURES)}) {
    SCOPED_TRACE(flags);
    rc.flags = flags;
    auto* paint = static_cast<KUtils::CarPaintBSDF*>(material->acquireBSDF(rc, 0));
    ASSERT_NE(paint, nullptr);
    for (const KUtils::Vector& n : {paint->diffuse.normal, paint->baseReflection.normal, paint->coat.normal,
                                    paint->baseBump.getDiffuseNormal(rc), paint->coatBump.getDiffuseNormal(rc)})
      EXPECT_GT(KUtils::dot(n, rc.normal), 0.9f) << n.x << ", " << n.y << ", " << n.z;
    material->releaseBSDF(rc, paint);
  }
}

TEST_F(CarPaintTest, DiffuseIsTheBaseColor) {
  EXPECT_EQ(material->GetDiffuse(), Color(0.3f, 0.4f, 0.5f));
  block->SetValue(pb_base_color, 0, Color(0.7f, 0.6f, 0.5f));
  EXPECT_EQ(material->GetDiffuse(), Color(0.7f, 0.6f, 0.5f));
}

}  // namespace
