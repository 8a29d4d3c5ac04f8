// The built-in scene end to end, small and quick: each class visibly does its job in the picture.
#include "tools/kelohost/demo_scene.h"

#include <gtest/gtest.h>

#include <host/light.h>
#include <host/library_loader.h>

#include <cmath>
#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/host/test_temp.h"
#include "tools/kelohost/plugin_objects.h"
#include "tools/kelohost/render_command.h"

namespace {

constexpr int kWidth = 64, kHeight = 36;

// The image pixel of the scene's camera where a world point shows.
std::pair<int, int> pixelOf(const KUtils::RenderCamera& camera, const Point3& point) {
  const Point3 forward = (camera.target - camera.position).Normalize();
  const Point3 right = (forward ^ camera.up).Normalize();
  const Point3 up = right ^ forward;
  const Point3 d = point - camera.position;
  const float scaleX = std::tan(0.5f * camera.fov), scaleY = scaleX * float(kHeight) / float(kWidth);
  const float sx = (d % right) / (d % forward) / scaleX, sy = (d % up) / (d % forward) / scaleY;
  return {int(std::floor((sx + 1.0f) * 0.5f * kWidth)), int(std::floor((1.0f - sy) * 0.5f * kHeight))};
}

float luminance(const KUtils::AColor& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The built-in scene of the build's libraries with the smallest flake maps, rendered tiny with one sample per pixel
// on two threads.
class DemoScene : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& skipped : loader.LoadFolder(PLUGINS_DIR))
      ADD_FAILURE() << skipped;
    std::string error;
    object = buildDemoScene(loader, HostTestPath("demo-scene"), error);
    ASSERT_NE(object, nullptr) << error;
    scene = static_cast<SceneDescription*>(object.get());
    setFlakeMapSize(*scene, kMinFlakeMapSize);
    options.width = kWidth;
    options.height = kHeight;
    options.samples = 1;
    options.threads = 2;
  }

  KUtils::RenderedImage render(SceneView view = SceneView::picture) {
    KUtils::RenderedImage image;
    std::ostringstream err;
    EXPECT_TRUE(renderSceneView(*scene, view, options, loader, image, err)) << err.str();
    EXPECT_EQ(image.nonFiniteSamples, 0) << "a plug-in's shading gave a value that is not finite";
    for (const KUtils::AColor& c : image.pixels)
      if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) {
        ADD_FAILURE() << "a pixel that is not finite";
        break;
      }
    return image;
  }

  // The scene's light of the class.
  LightObject& light(const char* className) {
    for (const SceneHostLight& host : scene->hostLights) {
      auto* light = dynamic_cast<LightObject*>(scene->GetReference(host.slot));
      MSTR name;
      if (light)
        light->GetClassName(name);
      if (name == className)
        return *light;
    }
    throw std::runtime_error(std::string("no light of the class ") + className);
  }

  KUtils::AColor at(const KUtils::RenderedImage& image, const Point3& point) {
    const auto [x, y] = pixelOf(scene->camera, point);
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << ", " << y;
    return image.at(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
  }

  // Declared first, destroyed last: the scene goes before its libraries.
  LibraryLoader loader;
  SceneDescriptionClassRegistration registration;
  SceneObject object;
  SceneDescription* scene = nullptr;
  RenderCommandOptions options;
};

TEST_F(DemoScene, EveryLightTheSkyAndTheExposureShow) {
  const KUtils::RenderedImage lit = render();
  // Neither a black nor a white frame: the picture's mean lies well inside the range.
  float mean = 0.0f;
  for (const KUtils::AColor& c : lit.pixels)
    mean += luminance(c) / float(lit.pixels.size());
  EXPECT_GT(mean, 0.1f);
  EXPECT_LT(mean, 0.8f);
  // The top corner is the daylight sky.
  EXPECT_EQ(lit.at(0, 0).a, 0.0f);
  EXPECT_GT(lit.at(0, 0).b, lit.at(0, 0).r);
  EXPECT_GT(luminance(lit.at(0, 0)), 0.1f);

  // Ground in the sun left in front of the ball (outside the beam; the sky lights it about as much as the low sun
  // does), and the IES beam's centre in front of the spheres and a point near its edge (28.5 degrees off its axis,
  // where the profile falls off) beside it.
  const Point3 sunlit(-2.2f, -2.5f, 0.0f), beamCentre(0.0f, -1.9f, 0.0f), beamEdge(1.9f, -1.9f, 0.0f);
  setPluginParam(light("KeloSun"), "enabled", 0);
  const KUtils::RenderedImage noSun = render();
  EXPECT_GT(luminance(at(lit, sunlit)), 1.5f * luminance(at(noSun, sunlit)));
  setPluginParam(light("KeloSun"), "enabled", 1);

  setPluginParam(light("KeloIES"), "enabled", 0);
  const KUtils::RenderedImage noBeam = render();
  const float centre = luminance(at(lit, beamCentre)) - luminance(at(noBeam, beamCentre));
  const float edge = luminance(at(lit, beamEdge)) - luminance(at(noBeam, beamEdge));
  EXPECT_GT(centre, 0.2f);
  EXPECT_GT(centre, 3.0f * edge);
  setPluginParam(light("KeloIES"), "enabled", 1);

  // The ambient fill lifts every surface.
  setPluginParam(light("KeloAmbientLight"), "enabled", 0);
  const KUtils::RenderedImage noFill = render();
  EXPECT_GT(luminance(at(lit, sunlit)), luminance(at(noFill, sunlit)) + 0.01f);
  setPluginParam(light("KeloAmbientLight"), "enabled", 1);

  // A stop more exposure doubles the environment.
  ReferenceTarget* exposure = nullptr;
  for (int i = 0; i < scene->NumRefs() && !exposure; ++i)
    if (auto* control = dynamic_cast<ToneOperator*>(scene->GetReference(i)))
      exposure = control;
  ASSERT_NE(exposure, nullptr);
  setPluginParam(*exposure, "shutter", 125.0f);
  const KUtils::RenderedImage brighter = render();
  for (int x : {0, kWidth / 2, kWidth - 1})
    EXPECT_NEAR(brighter.at(x, 0).b / lit.at(x, 0).b, 2.0f, 0.02f) << x;
}

// The infinite plane meets the sky at the horizon: below the horizon's row every pixel of the picture's sides is
// ground, above it every one is sky.
TEST_F(DemoScene, ThePlaneReachesTheHorizon) {
  const KUtils::RenderedImage image = render();
  const Point3 far = scene->camera.position + Point3(0.0f, 1e6f, -scene->camera.position.z);
  const int horizon = pixelOf(scene->camera, far).second;
  ASSERT_GT(horizon, 2);
  ASSERT_LT(horizon, kHeight - 2);
  for (int x : {0, kWidth - 1}) {
    for (int y = 0; y < horizon; ++y)
      EXPECT_EQ(image.at(x, y).a, 0.0f) << x << ", " << y;
    for (int y = horizon + 1; y < kHeight; ++y)
      EXPECT_EQ(image.at(x, y).a, 1.0f) << x << ", " << y;
  }
}

// Through the dome camera's half-sphere the top corners look up behind the camera into the sky while the centre
// sees the scene (the bottom corners look down behind it onto the plane).
TEST_F(DemoScene, TheDomeCamerasCornersSeeTheSkyAndItsCentreTheScene) {
  options.camera = "dome";
  const KUtils::RenderedImage dome = render();
  EXPECT_EQ(dome.at(0, 0).a, 0.0f);
  EXPECT_EQ(dome.at(kWidth - 1, 0).a, 0.0f);
  EXPECT_GT(luminance(dome.at(0, 0)), 0.05f);
  EXPECT_EQ(dome.at(kWidth / 2, kHeight / 2).a, 1.0f);
  EXPECT_EQ(dome.at(0, kHeight - 1).a, 1.0f);
}

// The bake view is the card's baked map: colours that change over the card as the ball's surface leaves it.
TEST_F(DemoScene, TheBakeViewShowsTheBallsDisplacement) {
  const KUtils::RenderedImage bake = render(SceneView::bake);
  ASSERT_EQ(bake.width, SceneDescription::bakeImageWidth);
  float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
  for (const KUtils::AColor& c : bake.pixels) {
    const float channels[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], channels[k]);
      high[k] = std::max(high[k], channels[k]);
    }
  }
  EXPECT_GT(std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]}), 0.3f);
}

}  // namespace
