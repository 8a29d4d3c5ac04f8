// The IES light in a render: the host scene lit through the light's descriptor by the render driver.
#include <gtest/gtest.h>

#include <kelorender/render_driver.h>

#include "host/simple_mesh_object.h"
#include "lights/ies/kelo_ies.h"
#include "lights/ies/param_ids.h"
#include "lights/ies/test_profiles.h"

using namespace KUtils;

namespace {

// A wide grey slab (top at z = 0) under an IES light at height 2, seen from straight above.
struct LitFloor {
  SimpleMeshObject slab = SimpleMeshObject::Box(20.0f, 20.0f, 0.2f);
  INode slabNode, lightNode;
  KeloIES* light = new KeloIES();
  RenderScene scene;

  LitFloor() {
    Matrix3 down;
    down.SetTrans(Point3(0.0f, 0.0f, -0.1f));
    slabNode.SetNodeTM(0, down);
    slabNode.SetObjectRef(&slab);
    Matrix3 up;
    up.SetTrans(Point3(0.0f, 0.0f, 2.0f));
    lightNode.SetNodeTM(0, up);
    lightNode.SetObjectRef(light);
    light->pblock->SetValue(pb_shadow_bias, 0, 0.0f);
    scene.nodes.push_back(&slabNode);
    scene.lightNodes.push_back(&lightNode);
    scene.camera.position = Point3(0.0f, 0.001f, 8.0f);
    scene.settings.diffuseSamples = 0;
  }
  ~LitFloor() { light->DeleteThis(); }
  LitFloor(const LitFloor&) = delete;
  LitFloor& operator=(const LitFloor&) = delete;

  RenderedImage render() {
    RenderDriver driver;
    RenderOptions options;
    options.width = options.height = 9;
    options.threads = 1;
    return driver.render(scene, options);
  }
};

TEST(IESLightRender, WithoutAProfileTheFloorGetsTheIrradianceOfThePower) {
  LitFloor s;
  // 1 lux at the distance of 2 after the physical scale of 1500, on a floor of albedo 0.5.
  s.light->pblock->SetValue(pb_power, 0, 1500.0f * 16.0f * 3.14159265f);
  EXPECT_NEAR(s.render().at(4, 4).g, 0.5f, 2e-3f);
}

// The colour only tints the light: a grey whose channels sum beyond the floats lights the floor as a grey of 1, and
// a colour whose mean lies below the normal floats as its normal-sized twin.
TEST(IESLightRender, AColourOfAnySizeLightsAsItsNormalSizedTwin) {
  LitFloor s;
  s.light->pblock->SetValue(pb_power, 0, 1500.0f * 16.0f * 3.14159265f);
  const struct {
    ::Color colour, twin;
  } cases[] = {{::Color(1.2e38f, 1.2e38f, 1.2e38f), ::Color(1.0f, 1.0f, 1.0f)},
               {::Color(1e-45f, 1e-45f, 0.0f), ::Color(1.0f, 1.0f, 0.0f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour.r);
    s.light->pblock->SetValue(pb_color, 0, c.twin);
    const RenderedImage twin = s.render();
    ASSERT_GT(twin.at(4, 4).g, 0.4f);
    s.light->pblock->SetValue(pb_color, 0, c.colour);
    EXPECT_EQ(s.render().pixels, twin.pixels);
  }
}

TEST(IESLightRender, TheBeamLightsTheFloorUnderItOnly) {
  LitFloor s;
  s.light->pblock->SetValue(pb_ies_file, 0, iesTest::writeFile("render", "beam.ies", iesTest::beamProfile()).c_str());
  s.light->pblock->SetValue(pb_power, 0, 39.47842f * 1500.0f);  // 1 per candela at 1 m
  const RenderedImage image = s.render();
  // 1000 cd at 2 m straight below: 250, on albedo 0.5.
  EXPECT_NEAR(image.at(4, 4).g, 125.0f, 1.0f);
  // The floor's edge of the picture lies about 57 degrees off the axis, beyond the beam's 30.
  for (int x : {0, 8}) EXPECT_EQ(image.at(x, 4).g, 0.0f) << x;
  // The beam is round: as bright one pixel off the centre along either axis.
  EXPECT_NEAR(image.at(5, 4).g, image.at(4, 5).g, 1e-3f * image.at(5, 4).g);
}

}  // namespace
