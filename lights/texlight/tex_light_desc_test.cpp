/*
 * Tests the texture light's render-time descriptor in a one-light scene. TexLightScene owns a
 * white light on a node, a renderer and a Lambert sampler. Its lightAt builds the descriptor once,
 * updates it for frame 0 and asks for the light on a camera or global-illumination ray at a chosen
 * distance. The cases cover the modes, the minimum distance, the map's blend by alpha and
 * multiplier, exposure compensation, switching the light off and the roll-out's enabling of the
 * distance control.
 */
#include "lights/texlight/tex_light_desc.h"

#include <gtest/gtest.h>

#include <cmath>

#include <hostsdk_control.h>
#include <kelorender/kelo_shade_context.h>

#include "lights/texlight/kelo_tex_light.h"
#include "lights/texlight/param_ids.h"
#include "lights/texlight/tex_light_params.h"
#include "platform/host/test_texmap.h"
#include "platform/kelocore/test_lambert.h"

using namespace KUtils;

namespace {

class ExposedMapper : public KeloColorMapper {
 public:
  // Exposure 2 on red and green checks the division; 0 on blue checks the zero guard.
  KUtils::Color exposure{2.0f, 2.0f, 0.0f};
  KUtils::Color getExposure() const override { return exposure; }
};

struct TexLightScene {
  // The scene owns the light and deletes it through DeleteThis in the destructor.
  KeloTexLight* light = new KeloTexLight();
  INode node;
  KeloCore core;
  KeloRenderer renderer{core, 1};
  KeloContext rc;
  TestLambert lambert;
  KeloTexLightObjLightDesc* desc = nullptr;

  // With a white colour and intensity 1, a lit hit reads 1 in every channel, which is what the
  // cases expect.
  TexLightScene() {
    node.SetObjectRef(light);
    light->pblock->SetValue(pb_color, 0, ::Color(1.0f, 1.0f, 1.0f));
    rc.renderer = &renderer;
    rc.hit = 1;
    rc.normal = Vector(0.0f, 0.0f, 1.0f);
  }
  // The descriptor holds the light, so it is deleted first.
  ~TexLightScene() {
    if (desc)
      desc->DeleteThis();
    light->DeleteThis();
  }
  // A copy would delete the same light and descriptor twice.
  TexLightScene(const TexLightScene&) = delete;
  TexLightScene& operator=(const TexLightScene&) = delete;

  // The light at a hit `distance` from its ray's origin, on a global-illumination ray or a camera ray.
  KUtils::Color lightAt(bool giRay, double distance = 1.0) {
    if (!desc)
      desc = static_cast<KeloTexLightObjLightDesc*>(light->CreateLightDesc(&node));
    RenderGlobalContext rgc;
    desc->Update(0, RendContext(), &rgc, TRUE, TRUE);
    rc.flags = giRay ? RC_AFTER_DIFFUSE : 0;
    // The origin sits `distance` along z above the hit at the origin, so the ray's length is
    // `distance`.
    rc.rayOrigin = TracePoint(0.0, 0.0, distance);
    rc.hitPoint = TracePoint(0.0, 0.0, 0.0);
    return desc->getDirectLight(rc, lambert);
  }
};

TEST(TexLight, ModesChooseTheRaysTheLightReaches) {
  const struct {
    int mode;
    bool camera, gi;
  } cases[] = {{kModeDirectAndGI, true, true}, {kModeDirect, true, false}, {kModeGI, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TexLightScene s;
    s.light->pblock->SetValue(pb_mode, 0, c.mode);
    // The colour is white, so the green channel stands for all three.
    EXPECT_EQ(s.lightAt(false).g, c.camera ? 1.0f : 0.0f);
    EXPECT_EQ(s.lightAt(true).g, c.gi ? 1.0f : 0.0f);
  }
}

TEST(TexLight, GlobalIlluminationRaysBelowTheMinimumDistanceGetNoLight) {
  TexLightScene s;
  s.light->pblock->SetValue(pb_gi_min_distance, 0, 10.0f);
  const struct {
    double distance;
    bool gi;
    float light;
  } cases[] = {{5.0, true, 0.0f}, {10.0, true, 0.0f}, {20.0, true, 1.0f}, {5.0, false, 1.0f}};
  for (const auto& c : cases)
    EXPECT_EQ(s.lightAt(c.gi, c.distance).g, c.light) << c.distance << (c.gi ? " gi" : " camera");
}

// The light's blend: a map's colour is taken as it comes, below 0 too; a NaN in its answer counts as 0, so that no
// texture brings a NaN to the light.
TEST(TexLight, TheMapBlendsOverTheColourByItsAlpha) {
  const float nan = NAN;
  // With a white colour c and weight w, the expected results follow c·(1 − alpha·w) + map·w. Alpha
  // 1 gives the map's colour, alpha 0 gives 1 + 0.5 = 1.5, and half weight gives 1·0.5 + 0.5·0.5 =
  // 0.75.
  const struct {
    const char* name;
    ::AColor map;
    float multiplier;
    int mapOn;
    bool shadeContext;
    KUtils::Color expected;
  } cases[] = {
      {"alpha 1 replaces", {0.5f, 0.25f, 0.0f, 1.0f}, 100.0f, TRUE, true, KUtils::Color(0.5f, 0.25f, 0.0f)},
      {"alpha 0 adds", {0.5f, 0.25f, 0.0f, 0.0f}, 100.0f, TRUE, true, KUtils::Color(1.5f, 1.25f, 1.0f)},
      {"half weight", {0.5f, 0.25f, 0.0f, 1.0f}, 50.0f, TRUE, true, KUtils::Color(0.75f, 0.625f, 0.5f)},
      {"alpha above 1 held at 1", {0.5f, 0.25f, 0.0f, 3.0f}, 100.0f, TRUE, true, KUtils::Color(0.5f, 0.25f, 0.0f)},
      {"a colour below 0 taken as it is", {-0.5f, 0.25f, 0.0f, 0.0f}, 100.0f, TRUE, true,
       KUtils::Color(0.5f, 1.25f, 1.0f)},
      {"a NaN colour counts as 0", {nan, 0.25f, nan, 1.0f}, 100.0f, TRUE, true, KUtils::Color(0.0f, 0.25f, 0.0f)},
      {"a NaN alpha counts as 0", {0.5f, 0.25f, 0.0f, nan}, 100.0f, TRUE, true, KUtils::Color(1.5f, 1.25f, 1.0f)},
      {"weight 0", {0.5f, 0.25f, 0.0f, 1.0f}, 0.0f, TRUE, true, KUtils::Color(1.0f)},
      {"map off", {0.5f, 0.25f, 0.0f, 1.0f}, 100.0f, FALSE, true, KUtils::Color(1.0f)},
      {"no host shade context", {0.5f, 0.25f, 0.0f, 1.0f}, 100.0f, TRUE, false, KUtils::Color(1.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TexLightScene s;
    auto* map = new ConstantTexmap();
    map->color = c.map;
    s.light->pblock->SetValue(pb_light_map, 0, map);
    // The multiplier is in percent: 100 is full weight and 50 is half.
    s.light->pblock->SetValue(pb_light_map_multiplier, 0, c.multiplier);
    s.light->pblock->SetValue(pb_light_map_on, 0, c.mapOn);
    std::unique_ptr<KeloShadeContext> sc;
    // The context is built on s.rc; the last case builds none and expects the colour alone.
    if (c.shadeContext)
      sc = std::make_unique<KeloShadeContext>(s.rc, nullptr, 0);
    const KUtils::Color light = s.lightAt(false);
    EXPECT_FLOAT_EQ(light.r, c.expected.r);
    EXPECT_FLOAT_EQ(light.g, c.expected.g);
    EXPECT_FLOAT_EQ(light.b, c.expected.b);
  }
}

TEST(TexLight, TheRolloutEnablesTheMinimumDistanceForModesWithGlobalIllumination) {
  // Records are cleared so that Rollouts()[0] is this test's roll-out.
  HostControl::ClearRecords();
  TexLightScene s;
  s.light->BeginEditParams(nullptr, 0, nullptr);
  ASSERT_EQ(HostControl::Rollouts().size(), 1u);
  EXPECT_EQ(HostControl::Rollouts()[0].title, "KeloAmbientLight Parameters");
  EXPECT_EQ(HostControl::Rollouts()[0].templateHeader.cdit, 10) << "nine parameters and the exclude button";
  EXPECT_TRUE(HostControl::Rollouts()[0].enabled.at(pb_gi_min_distance));
  EXPECT_EQ(texLightParams.GetParamDef(pb_gi_min_distance)->ui.editType, EDITTYPE_UNIVERSE) << "in scene units";
  // Setting the mode through the block sends the change notification that disables the distance
  // control.
  s.light->pblock->SetValue(pb_mode, 0, int(kModeDirect));
  EXPECT_FALSE(HostControl::Rollouts()[0].enabled.at(pb_gi_min_distance));
  s.light->EndEditParams(nullptr, 0, nullptr);
  EXPECT_FALSE(HostControl::Rollouts()[0].open);
}

TEST(TexLight, CompensatesTheMappersExposureAndLightsAlongTheNormal) {
  TexLightScene s;
  ExposedMapper mapper;
  s.renderer.setColorMapper(&mapper);
  s.light->pblock->SetValue(pb_compensate_exposure, 0, TRUE);
  // Intensity 3 over exposure 2 gives 1.5 on red and green.
  s.light->pblock->SetValue(pb_intensity, 0, 3.0f);
  // Any orientation of the surface gets the whole colour.
  s.rc.normal = s.lambert.n = normalize(Vector(1.0f, -2.0f, 0.5f));
  const KUtils::Color light = s.lightAt(false);
  EXPECT_FLOAT_EQ(light.r, 1.5f);
  EXPECT_FLOAT_EQ(light.g, 1.5f);
  EXPECT_EQ(light.b, 0.0f) << "an exposure of 0 gives 0, not infinity";
  // With the mapper removed and the light switched off, no light arrives at all.
  s.renderer.setColorMapper(nullptr);
  s.light->SetUseLight(FALSE);
  EXPECT_EQ(s.lightAt(false).g, 0.0f);
}

}  // namespace
