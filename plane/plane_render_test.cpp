// Renders of the plane through the render driver: the driver finds the plane's render object, makes its instance
// and traces the analytic plane.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/scene_file.h"
#include "host/simple_mesh_object.h"
#include "kelorender/render_driver.h"
#include "plane/infinite_plane.h"
#include "platform/kelorender/test_overhead_light.h"

namespace KUtils {
namespace {

// The fixture holds one plane in one node in the scene, with a small image and two threads to keep
// renders quick. Members are destroyed in reverse order, so the plane outlives the node that
// points at it.
struct PlaneRender {
  std::unique_ptr<InfinitePlane, DeleteThisDeleter> plane{new InfinitePlane()};
  INode planeNode;
  RenderScene scene;
  RenderOptions options;
  RenderDriver driver;

  PlaneRender() {
    planeNode.SetObjectRef(plane.get());
    // The scene keeps the address of the member node, so a PlaneRender must stay where it was
    // built; a copy would still point at the original's node.
    scene.nodes.push_back(&planeNode);
    scene.settings.diffuseSamples = 4;
    options.width = 32;
    options.height = 24;
    options.threads = 2;
  }
  // The tests use grey light on a grey plane, so the red channel alone stands for the pixel.
  float grey(const RenderedImage& image, int x, int y) const { return image.at(x, y).r; }
};

TEST(PlaneRender, ALevelCameraPutsTheHorizonOnTheCentreRow) {
  PlaneRender r;
  // The eye is 1 unit above the plane and looks level along +y. The horizon at infinity therefore
  // falls on the image's vertical centre: with 24 rows, row 11 sees sky and row 12 sees ground.
  r.scene.camera.position = Point3(0, -5, 1);
  r.scene.camera.target = Point3(0, 5, 1);
  r.scene.lights.push_back(std::make_shared<DirectionalLight>(Vector(0, 0, -1), Color(1.0f)));
  const RenderedImage image = r.driver.render(r.scene, r.options);
  // Checks columns 0, 5, 10 and so on up to 30.
  for (int x = 0; x < image.width; x += 5) {
    EXPECT_EQ(r.grey(image, x, image.height / 2 - 1), 0.0f) << "the sky above the horizon, column " << x;
    EXPECT_NEAR(r.grey(image, x, image.height / 2), 0.5f, 1e-4f) << "the ground below it, column " << x;
  }
  // No triangles reach the ray server, so the plane is traced as an analytic surface and not as a
  // mesh.
  EXPECT_EQ(r.driver.core().getRayServer().triangleCount(), 0) << "the plane is no mesh";
}

TEST(PlaneRender, AGreyPlaneTakesHalfTheLightTimesTheCosine) {
  for (const float degrees : {0.0f, 30.0f, 60.0f}) {
    SCOPED_TRACE(degrees);
    PlaneRender r;
    // The camera is aimed at the origin, so the centre pixel sees the plane there.
    r.scene.camera.position = Point3(0, -10, 10);
    r.scene.camera.target = Point3(0, 0, 0);
    // The light tilts from straight down toward +x. At intensity 2 the expected centre is 0.5 * 2
    // * cos(theta): 1.0 at 0 degrees, about 0.866 at 30 degrees and 0.5 at 60 degrees.
    const float theta = degrees * 3.14159265f / 180.0f;
    r.scene.lights.push_back(
        std::make_shared<DirectionalLight>(Vector(std::sin(theta), 0, -std::cos(theta)), Color(2.0f)));
    const RenderedImage image = r.driver.render(r.scene, r.options);
    EXPECT_NEAR(r.grey(image, image.width / 2, image.height / 2), 0.5f * 2.0f * std::cos(theta), 1e-3f);
  }
}

TEST(PlaneRender, TheLightsListsIncludeAndExcludeThePlane) {
  PlaneRender r;
  OverheadLight light;
  INode lightNode;
  lightNode.SetObjectRef(&light);
  r.scene.lightNodes.push_back(&lightNode);
  r.scene.settings.diffuseSamples = 0;
  r.scene.camera.position = Point3(0, -10, 10);
  r.scene.camera.target = Point3(0, 0, 0);
  // Each call renders the scene again, so changes made to the light's list between calls show in
  // the next value.
  const auto centre = [&r] {
    const RenderedImage image = r.driver.render(r.scene, r.options);
    return r.grey(image, image.width / 2, image.height / 2);
  };
  EXPECT_NEAR(centre(), 0.5f, 1e-3f) << "grey Lambert under white light from straight above";
  // With the plane on the exclusion list, the light skips it and the centre goes black.
  light.exclusionList.AddNode(&r.planeNode);
  EXPECT_EQ(centre(), 0.0f) << "excluded";
  // Setting NT_INCLUDE turns the same list into an inclusion list, so the plane, its only entry,
  // is lit again.
  light.exclusionList.SetFlag(NT_INCLUDE);
  EXPECT_NEAR(centre(), 0.5f, 1e-3f) << "included";
}

TEST(PlaneRender, ASphereOnThePlaneCastsItsShadowOnIt) {
  PlaneRender r;
  // A sphere of radius 1 raised by 1 rests on the plane at the origin.
  SimpleMeshObject sphere = SimpleMeshObject::Sphere(1.0f, 32);
  INode sphereNode;
  sphereNode.SetObjectRef(&sphere);
  Matrix3 tm;
  tm.SetTrans(Point3(0, 0, 1));
  sphereNode.SetNodeTM(0, tm);
  r.scene.nodes.push_back(&sphereNode);
  // Looking straight down; the light comes in at 45 degrees, so the shadow lies on one side of the sphere only.
  r.scene.camera.position = Point3(0, 0, 10);
  r.scene.camera.target = Point3(0, 0, 0);
  r.scene.camera.up = Point3(0, 1, 0);
  // This light travels toward +x and down at 45 degrees. The test takes the max and min of the two
  // samples, so it does not depend on which image side the shadow falls.
  r.scene.lights.push_back(std::make_shared<DirectionalLight>(Vector(1, 0, -1), Color(1.0f)));
  r.options.width = r.options.height = 64;
  const RenderedImage image = r.driver.render(r.scene, r.options);
  // Two points 1.94 units from the sphere's foot along the light's travel, one each way.
  const float a = r.grey(image, 32 - 15, 32), b = r.grey(image, 32 + 15, 32);
  // A lit point gets 0.5 * cos 45 degrees, about 0.354.
  EXPECT_NEAR(std::max(a, b), 0.5f * std::cos(0.785398f), 0.05f) << "lit";
  EXPECT_LT(std::min(a, b), 0.02f) << "in the shadow";
}

}  // namespace
}  // namespace KUtils
