// A render through the dome camera: the environment's colour is the direction it is seen in, so every pixel shows
// the direction of its ray, and the image shows the fisheye mapping.
#include <gtest/gtest.h>

#include <kelorender/render_driver.h>
#include <win/resource_table.h>

#include <cmath>
#include <memory>

#include "domecamera/class_desc.h"
#include "domecamera/kelo_dome_camera.h"
#include "platform/host/test_texmap.h"
#include "plugin/module.h"

namespace KUtils {
namespace {

struct DeleteThis {
  void operator()(Animatable* a) const { a->DeleteThis(); }
};

// The world direction of the ray, signed, as its colour.
class DirectionTexmap : public ConstantTexmap {
 public:
  ::AColor EvalColor(ShadeContext& sc) override {
    const Point3 v = sc.VectorTo(sc.V(), REF_WORLD);
    return ::AColor(v.x, v.y, v.z, 1.0f);
  }
};

struct DomeScene {
  std::unique_ptr<KeloDomeCamera, DeleteThis> camera{static_cast<KeloDomeCamera*>(domeCameraClassDesc.Create(FALSE))};
  INode node;
  DirectionTexmap environment;
  RenderScene scene;

  // A camera at (1, 2, 3) looking along world +Y, its image's up along world +Z.
  DomeScene() {
    DllMain(ModuleOfAddress(&domeCameraClassDesc), DLL_PROCESS_ATTACH, nullptr);
    Matrix3 tm;
    tm.SetRow(0, Point3(1.0f, 0.0f, 0.0f));
    tm.SetRow(1, Point3(0.0f, 0.0f, 1.0f));
    tm.SetRow(2, Point3(0.0f, -1.0f, 0.0f));
    tm.SetRow(3, Point3(1.0f, 2.0f, 3.0f));
    node.SetNodeTM(0, tm);
    node.SetObjectRef(camera.get());
    scene.cameraNode = &node;
    scene.environmentMap = &environment;
    scene.settings.diffuseSamples = 0;
  }
};

TEST(DomeCameraRender, EveryPixelSeesTheDirectionOfTheFisheyeMapping) {
  DomeScene s;
  const float fov = 3.14159265f;  // a hemisphere in the inscribed ellipse
  s.camera->SetFOV(0, fov);
  s.camera->GetParamBlock(0)->SetValue(pb_flip_x, 0, TRUE);
  RenderDriver driver;
  RenderOptions options;
  options.width = 33;
  options.height = 25;
  options.threads = 2;
  for (bool packets : {false, true}) {
    options.cameraPackets = packets;
    const RenderedImage image = driver.render(s.scene, options);
    ASSERT_EQ(image.cameraRays, 33 * 25);
    for (int y = 0; y < options.height; ++y)
      for (int x = 0; x < options.width; ++x) {
        const double u = (x + 0.5 - 16.5) / 16.5, v = (12.5 - (y + 0.5)) / 12.5;
        const double r = std::sqrt(u * u + v * v);
        const double theta = r * fov / 2.0;
        // Camera space (right, up, back) to world: right = -X under flip_x, up = +Z, back = -Y.
        const double right = r > 0.0 ? -u / r * std::sin(theta) : 0.0;
        const double up = r > 0.0 ? v / r * std::sin(theta) : 0.0;
        const double back = -std::cos(theta);
        const AColor& c = image.at(x, y);
        EXPECT_NEAR(c.r, right, 1e-5) << packets << " " << x << "," << y;
        EXPECT_NEAR(c.g, -back, 1e-5) << packets << " " << x << "," << y;
        EXPECT_NEAR(c.b, up, 1e-5) << packets << " " << x << "," << y;
      }
  }
}

// The frame data holds the camera node's place and axes.
TEST(DomeCameraRender, TheFrameIsTheCameraNodes) {
  DomeScene s;
  s.camera->SetFOV(0, 1.0f);
  RenderDriver driver;
  RenderOptions options;
  options.width = 9;
  options.height = 7;
  const RenderedImage image = driver.render(s.scene, options);
  EXPECT_NEAR(image.at(4, 3).g, 1.0f, 1e-4f);
  EXPECT_EQ(driver.core().frameData().cameraPosition().z, 3.0);
  EXPECT_NEAR(driver.core().getCameraToWorld().m[2].y, -1.0f, 1e-6f);
}

}  // namespace
}  // namespace KUtils
