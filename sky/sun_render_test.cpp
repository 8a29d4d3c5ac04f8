// The sun and the sky in a render on several threads: the sun's samplers come from the threads' pools.
#include <gtest/gtest.h>

#include <kelorender/render_driver.h>

#include <cmath>

#include "host/simple_mesh_object.h"
#include "sky/kelo_sky.h"
#include "sky/kelo_sun.h"
#include "sky/param_ids.h"

namespace {

// The ground's top face lies at z = 0 and the blocker's centre at (3, 0, 3). Light arriving at 45
// degrees from +x shifts the blocker's shadow 3 units towards -x, onto the origin. The 9x9 image
// is rendered on 3 threads, so the sun's samplers come from several pools.
TEST(SunRender, CastsTheShadowOfABlockerUnderTheSky) {
  SimpleMeshObject ground = SimpleMeshObject::Box(20.0f, 20.0f, 1.0f);
  SimpleMeshObject blocker = SimpleMeshObject::Box(2.0f, 2.0f, 0.2f);
  INode groundNode, blockerNode, sunNode;
  groundNode.SetObjectRef(&ground);
  groundNode.SetNodeTM(0, Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0.0f, 0.0f, -0.5f)));
  blockerNode.SetObjectRef(&blocker);
  blockerNode.SetNodeTM(0, Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(3.0f, 0.0f, 3.0f)));
  // The sun 45 degrees up in +x: the blocker's shadow falls around the origin.
  KeloSun* sun = new KeloSun();
  sunNode.SetObjectRef(sun);
  const float h = std::sqrt(0.5f);
  // The third row (h, 0, h) points from the origin to the sun's position (50, 0, 50).
  sunNode.SetNodeTM(0, Matrix3(Point3(h, 0, -h), Point3(0, 1, 0), Point3(h, 0, h), Point3(50.0f, 0.0f, 50.0f)));
  // A size multiplier of 4 widens the sun's cone, so the shadow is traced with cone samples rather
  // than a single direction.
  sun->GetParamBlock(0)->SetValue(sun_size_multiplier, 0, 4.0f);
  // The sun hangs under the root node, where the test expects the sky to find it.
  GetCOREInterface()->GetRootNode()->AttachChild(&sunNode);
  KeloSky* sky = new KeloSky();

  KUtils::RenderScene scene;
  scene.nodes = {&groundNode, &blockerNode};
  scene.lightNodes = {&sunNode};
  scene.environmentMap = sky;
  // No diffuse samples, so the lit pixel measures the sun's direct light and the sky's.
  scene.settings.diffuseSamples = 0;
  scene.camera.position = Point3(0.0f, -0.001f, 2.0f);
  scene.camera.fov = 1.2f;
  KUtils::RenderDriver driver;
  KUtils::RenderOptions options;
  options.width = options.height = 9;
  options.threads = 3;
  const KUtils::RenderedImage image = driver.render(scene, options);
  const float shadowed = image.at(4, 4).g, lit = image.at(0, 0).g;
  EXPECT_GT(lit, 0.0f);
  // The shadowed centre must stay below 5% of the lit corner.
  EXPECT_LT(shadowed, 0.05f * lit);
  EXPECT_EQ(sky->sunNode(), &sunNode) << "the sky follows the scene's sun";

  sky->DeleteThis();
  sun->DeleteThis();
}

}  // namespace
