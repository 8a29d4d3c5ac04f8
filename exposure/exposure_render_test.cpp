// The exposure control in a render: the renderer's multipliers scaled once per frame, the image written through
// the control's mapper, the renderer's own mapper back after the render.
#include "exposure/exposure_ctrl.h"

#include <gtest/gtest.h>

#include <kelorender/render_driver.h>

#include <thread>

#include "exposure/exposure_params.h"
#include "exposure/test_animated_ev.h"
#include "platform/kelorender/test_physical_camera.h"

namespace {

using KUtils::Color;

struct CurrentExposureControl {
  explicit CurrentExposureControl(ToneOperator* op) { manager()->SetToneOperator(op); }
  ~CurrentExposureControl() { manager()->SetToneOperator(nullptr); }
  static ExposureManager* manager() {
    return static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
  }
};

KUtils::RenderScene environment(const Color& e) {
  KUtils::RenderScene scene;
  scene.environment = e;
  return scene;
}

KUtils::RenderOptions tiny() {
  KUtils::RenderOptions options;
  options.width = 4;
  options.height = 3;
  options.threads = 2;
  return options;
}

void expectEveryPixel(const KUtils::RenderedImage& image, const Color& want) {
  for (const KUtils::AColor& p : image.pixels) {
    EXPECT_FLOAT_EQ(p.r, want.r);
    EXPECT_FLOAT_EQ(p.g, want.g);
    EXPECT_FLOAT_EQ(p.b, want.b);
  }
}

TEST(ExposureRender, TheEnvironmentRendersTimesTheMultipliersEveryFrame) {
  auto* ctrl = static_cast<ExposureCtrl*>(exposureCtrlClassDesc.Create(FALSE));
  CurrentExposureControl current(ctrl);
  KUtils::RenderDriver driver;
  const Color e(300.0f, 200.0f, 100.0f);
  for (int frame = 0; frame < 2; ++frame) {
    const KUtils::RenderedImage image = driver.render(environment(e), tiny());
    expectEveryPixel(image, e * ctrl->frameMultipliers);
  }
  EXPECT_FLOAT_EQ(ctrl->getExposure().r, ctrl->frameMultipliers.r);
  const std::vector<std::string> lines = driver.core().getLog()->lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "KeloExposureCtrl: replacing default color mapper");
  EXPECT_NE(driver.core().getColorMapper(), static_cast<KUtils::KeloColorMapper*>(ctrl));
  // A control deleted between renders is never called again.
  ctrl->DeleteThis();
  expectEveryPixel(driver.render(environment(e), tiny()), e);
}

TEST(ExposureRender, ThePhysicalCameraRendersUnscaled) {
  auto* ctrl = static_cast<ExposureCtrl*>(exposureCtrlClassDesc.Create(FALSE));
  CurrentExposureControl current(ctrl);
  auto* camera = new TestPhysicalCamera;
  INode node;
  node.SetObjectRef(camera);
  KUtils::RenderScene scene = environment(Color(0.5f));
  scene.cameraNode = &node;
  KUtils::RenderDriver driver;
  expectEveryPixel(driver.render(scene, tiny()), Color(0.5f));
  EXPECT_EQ(driver.core().getLog()->warnings().size(), 1u);
  EXPECT_TRUE(driver.core().getLog()->lines().empty());
  // An inactive control leaves the render alone and says nothing.
  ctrl->SetActive(FALSE);
  driver.core().getLog()->clear();
  expectEveryPixel(driver.render(environment(Color(0.5f)), tiny()), Color(0.5f));
  EXPECT_TRUE(driver.core().getLog()->lines().empty() && driver.core().getLog()->warnings().empty());
  camera->DeleteThis();
  ctrl->DeleteThis();
}

// Updates run on the host's thread while frames start on the renderer's: a frame takes one update's multipliers
// whole, never a mix of two.
TEST(ExposureRender, FramesStartWhileTheHostUpdates) {
  auto* ctrl = static_cast<ExposureCtrl*>(exposureCtrlClassDesc.Create(FALSE));
  animateEV(*ctrl, 0.0f, 1.0f);
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer(core, 1);
  const float r0 = ctrl->whiteBalance.r / exposureFromEV(0.0f), r1 = ctrl->whiteBalance.r / exposureFromEV(1.0f);
  std::thread host([ctrl] {
    for (int i = 0; i < 200; ++i) {
      Interval valid = FOREVER;
      ctrl->Update(i % 2 == 0 ? 0 : TIME_TICKSPERSEC, valid);
    }
  });
  for (int i = 0; i < 200; ++i) {
    renderer.colorMultipliers() = KUtils::ColorMultipliers();
    ctrl->frameBegin(&renderer);
    const float r = ctrl->getExposure().r;
    EXPECT_TRUE(r == r0 || r == r1) << r;
  }
  host.join();
  ctrl->DeleteThis();
}

}  // namespace
