/*
 * Tests the sun's render descriptor against a small renderer: nothing before the first update,
 * lighting from its own model, the handing of the sun to its shadow contexts, a photometric scale
 * drawn from the tone operator's physical unit, emission densities on and off the disc, and
 * samplers pooled per render thread. Each test builds a SunDesc fixture with the sun 100 units
 * above a point at the origin whose normal faces up.
 */
#include "sky/sun_light_desc.h"

#include <gtest/gtest.h>

#include <kelorender/kelo_shade_context.h>
#include <kelorender/render_global_context.h>

#include <cmath>
#include <memory>

#include "sky/kelo_sun.h"
#include "sky/param_ids.h"
#include "platform/kelocore/test_lambert.h"

namespace {

using KUtils::KeloContext;
using KUtils::Vector;

constexpr float pi = 3.14159265f;

// A sun straight above the origin on its node, its descriptor, and a point at the origin facing up.
struct SunDesc {
  // Made with new and freed in the destructor by DeleteThis, only after the descriptor has been
  // reset, so the descriptor never outlives the sun.
  KeloSun* sun = new KeloSun();
  INode node;
  std::unique_ptr<KeloSunObjLightDesc> desc;
  KUtils::KeloCore core;
  // A renderer with a single thread.
  KUtils::KeloRenderer renderer{core, 1};
  KeloContext rc;
  KUtils::TestLambert lambert;

  SunDesc() {
    node.SetObjectRef(sun);
    node.SetNodeTM(0, Matrix3(Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f), Point3(0.0f, 0.0f, 1.0f),
                              Point3(0.0f, 0.0f, 100.0f)));
    desc = std::make_unique<KeloSunObjLightDesc>(&node, sun);
    core.getRayServer().build();
    rc.renderer = &renderer;
    rc.hit = 1;
    rc.normal = rc.geomNormal = lambert.n = Vector(0.0f, 0.0f, 1.0f);
  }
  ~SunDesc() {
    desc.reset();
    sun->DeleteThis();
  }
  // Passes no render global context, which gives the pi / 1500 scale.
  void update() { desc->Update(0, RendContext(), nullptr, TRUE, TRUE); }
  IParamBlock2& block() { return *sun->GetParamBlock(0); }
};

TEST(KeloSunObjLightDesc, GivesNothingBeforeItsFirstUpdate) {
  SunDesc s;
  // Before any update the descriptor is disabled, gives no light, no sampler and no illumination,
  // and its disc density is 0.
  EXPECT_EQ(s.desc->enabled, 0);
  EXPECT_EQ(s.desc->getDirectLight(s.rc, s.lambert).g, 0.0f);
  EXPECT_EQ(s.desc->newLightSampler(s.rc), nullptr);
  KUtils::KeloShadeContext sc(s.rc, &s.node, 0);
  Point3 normal, dir;
  ::Color color;
  float dotNL = 0.0f, diffuse = 0.0f;
  EXPECT_FALSE(s.desc->Illuminate(sc, normal, color, dir, dotNL, diffuse));
  float first = 0.0f, second = 0.0f;
  s.desc->getEmissionDensities(first, second);
  EXPECT_EQ(second, 0.0f);
}

TEST(KeloSunObjLightDesc, LightsWithItsOwnCopyOfTheSun) {
  SunDesc s;
  s.update();
  ASSERT_NE(s.desc->model(), nullptr);
  const KUtils::SunSkyData& model = *s.desc->model();
  EXPECT_NEAR(model.params.photometricScale, pi / 1500.0f, 1e-9f) << "no render context: pi / 1500";
  // The expected 3 is read from the sun, not SunParams' default of 8.
  EXPECT_EQ(model.params.shadowSubdivs, 3);
  // (1 + cosSunRadius) / 2 is the mean of cos theta when cos theta is uniform on [cosSunRadius,
  // 1], as the sun's cone draws it, for a normal along the sun. lightOf gives the factor 2. The
  // check allows a relative tolerance of 1e-3.
  const float expected = 2.0f * model.sunConeColor.g * (1.0f + model.cosSunRadius) / 2.0f;
  EXPECT_NEAR(s.desc->getDirectLight(s.rc, s.lambert).g, expected, 1e-3f * expected);
  EXPECT_EQ(s.desc->getLightKind(), 4);

  KUtils::KeloShadeContext sc(s.rc, &s.node, 0);
  Point3 normal, dir;
  ::Color color;
  float dotNL = 0.0f, diffuse = 0.0f;
  ASSERT_TRUE(s.desc->Illuminate(sc, normal, color, dir, dotNL, diffuse));
  // The sun stands straight above the point, so the light comes from +z with a cosine of 1.
  EXPECT_EQ(dir, Point3(0.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(dotNL, 1.0f);
  EXPECT_GT(color.g, 0.0f);

  // Turning the sun off in its block takes effect only at the next update.
  s.block().SetValue(sun_enabled, 0, 0);
  s.update();
  EXPECT_EQ(s.desc->getDirectLight(s.rc, s.lambert).g, 0.0f);
}

// The exposure reaches the sun through the exposure control's colour mapper alone: the sun's own scale is pi over
// the control's physical unit, whatever its exposure.
TEST(KeloSunObjLightDesc, HandsItsShadowContextsItself) {
  // Records the context that sunDirectLight spawns for its shadow rays, in place of the
  // descriptor.
  struct Recorder : KUtils::SunSkySetupContextProc {
    KeloContext* spawned = nullptr;
    void setupContext(KeloContext& context) override { spawned = &context; }
  } recorder;
  SunDesc s;
  s.update();
  KUtils::sunDirectLight(*s.desc->model(), s.rc, s.lambert, 1, 1, &recorder);
  ASSERT_NE(recorder.spawned, nullptr);
  EXPECT_EQ(recorder.spawned->parent, &s.rc);
  // The proc is handed the context before anything has set its light.
  EXPECT_EQ(recorder.spawned->castingLight, nullptr) << "a new shadow context has no light yet";
  s.desc->setupContext(*recorder.spawned);
  EXPECT_EQ(recorder.spawned->castingLight, static_cast<const KUtils::KRenderLight*>(s.desc.get()));
}

TEST(KeloSunObjLightDesc, TakesThePhysicalUnitNotTheExposure) {
  // An exposure that divides energy by 40 must not reach the scale, which comes out at pi / 1000
  // from the physical unit alone.
  struct Exposed : ToneOperator {
    float GetPhysicalUnit(TimeValue, Interval*) override { return 1000.0f; }
    float ScalePhysical(float energy) override { return energy / 40.0f; }
    Class_ID ClassID() override { return Class_ID(1, 2); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
      return REF_SUCCEED;
    }
  } control;
  SunDesc s;
  KUtils::KRenderGlobalContext rgc(s.renderer);
  rgc.pToneOp = &control;
  s.desc->Update(0, RendContext(), &rgc, TRUE, TRUE);
  EXPECT_NEAR(s.desc->model()->params.photometricScale, pi / 1000.0f, 1e-9f);
}

// With a radius of 50, a hit 10 units from the centre lies on the disc and one 60 units out lies
// off it; a radius of 0 gives 0 everywhere.
TEST(KeloSunObjLightDesc, EmitsFromItsDiscWithItsDensities) {
  const struct {
    float radius;
    Point3 at;
    float atPoint;
  } cases[] = {
      {50.0f, Point3(10.0f, 0.0f, 0.0f), 1.0f / (pi * 2500.0f)},
      {50.0f, Point3(0.0f, 60.0f, 0.0f), 0.0f},
      {0.0f, Point3(), 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    SunDesc s;
    s.block().SetValue(sun_photon_emit_radius, 0, c.radius);
    s.update();
    float first = 0.0f, second = 0.0f;
    s.desc->getEmissionDensities(first, second);
    EXPECT_EQ(first, 1.0f);
    EXPECT_FLOAT_EQ(second, c.radius > 0.0f ? 1.0f / (pi * c.radius * c.radius) : 0.0f);
    s.rc.hitPoint = KUtils::TracePoint(c.at.x, c.at.y, c.at.z);
    // Starts at -1 to show that getEmissionDensityAt writes the density in every case.
    float density = -1.0f;
    s.desc->getEmissionDensityAt(s.rc, density);
    EXPECT_FLOAT_EQ(density, c.atPoint);
  }
}

TEST(KeloSunObjLightDesc, PoolsSamplersPerRenderThread) {
  SunDesc s;
  KUtils::KeloRenderer threeThreads(s.core, 3);
  KUtils::KRenderGlobalContext three(threeThreads);
  // While it exists, updates see the three-thread context.
  std::unique_ptr<KUtils::CurrentRenderGlobalContext> current =
      std::make_unique<KUtils::CurrentRenderGlobalContext>(three);
  s.update();
  s.rc.threadIndex = 2;
  KUtils::LightSampler* sampler = s.desc->newLightSampler(s.rc);
  ASSERT_NE(sampler, nullptr);
  // Reports the shadow subdivs, 3.
  EXPECT_EQ(sampler->getNumSamples(), 3);
  s.desc->deleteLightSampler(s.rc, sampler);
  // The sampler handed back is the next one taken from thread 2's pool.
  EXPECT_EQ(s.desc->newLightSampler(s.rc), sampler) << "taken again from the thread's free list";
  for (int badIndex : {3, -1}) {
    KeloContext other;
    other.threadIndex = badIndex;
    EXPECT_EQ(s.desc->newLightSampler(other), nullptr) << badIndex;
    // The sampler stays out, since no pool takes it through a bad index.
    s.desc->deleteLightSampler(other, sampler);  // ignored: no such pool
  }

  // Another thread count while the sampler is out: the pools stay, so the sampler can still come back.
  current.reset();
  KUtils::KeloRenderer oneThread(s.core, 1);
  KUtils::KRenderGlobalContext one(oneThread);
  current = std::make_unique<KUtils::CurrentRenderGlobalContext>(one);
  // One thread now, but a sampler is out, so the three pools remain.
  s.update();
  KUtils::LightSampler* second = s.desc->newLightSampler(s.rc);
  EXPECT_NE(second, nullptr) << "thread 2's pool is still there";
  s.desc->deleteLightSampler(s.rc, second);
  s.desc->deleteLightSampler(s.rc, sampler);
  s.update();
  // With both samplers back, this update rebuilds a single pool, and thread 2 has none.
  EXPECT_EQ(s.desc->newLightSampler(s.rc), nullptr) << "all back: one pool now";
}

}  // namespace
