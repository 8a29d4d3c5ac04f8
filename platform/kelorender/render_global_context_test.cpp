// The render's global context and the host's exposure control as the render driver uses them.
#include "kelorender/render_global_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "host/core_interface.h"
#include "host/tone_operator.h"
#include "kelorender/render_driver.h"
#include "kelorender/render_settings.h"

namespace KUtils {
namespace {

// An exposure control that installs itself as the colour mapper and scales the frame's multipliers in place.
class ScalingControl : public ToneOperator, public KRenderSettings, public KeloColorMapper {
 public:
  Color scale{2.0f, 0.5f, 1.0f};
  int updates = 0, applied = 0, released = 0;
  const KRenderGlobalContext* contextSeen = nullptr;
  int threadsSeen = 0;

  void* GetInterface(ULONG id) override {
    return id == KRenderSettings::interfaceId ? static_cast<KRenderSettings*>(this) : ToneOperator::GetInterface(id);
  }
  void Update(TimeValue, Interval&) override { ++updates; }
  void applySettings(KeloRenderer* renderer) override {
    ++applied;
    contextSeen = getRenderGlobalContext();
    threadsSeen = contextSeen ? contextSeen->getNumThreads() : 0;
    renderer->setColorMapper(this);
  }
  void releaseSettings(KeloRenderer*) override { ++released; }
  void frameBegin(KeloRenderer* renderer) override {
    auto* m = static_cast<ColorMultipliers*>(renderer->getInterfaceSource()->getInterface(ColorMultipliers::interfaceId));
    m->r *= scale.r;
    m->g *= scale.g;
    m->b *= scale.b;
    KeloColorMapper::frameBegin(renderer);
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

// Makes a control the host's current exposure control for the test's span.
struct CurrentExposureControl {
  explicit CurrentExposureControl(ToneOperator* op) { manager()->SetToneOperator(op); }
  ~CurrentExposureControl() { manager()->SetToneOperator(nullptr); }
  static ExposureManager* manager() {
    return static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
  }
};

RenderScene environmentOnly(const Color& e) {
  RenderScene scene;
  scene.environment = e;
  return scene;
}

RenderOptions tiny() {
  RenderOptions options;
  options.width = 4;
  options.height = 3;
  options.threads = 2;
  return options;
}

TEST(RenderGlobalContext, IsTheCurrentRendersOnlyWhileItRuns) {
  ScalingControl control;
  CurrentExposureControl current(&control);
  EXPECT_EQ(getRenderGlobalContext(), nullptr);
  RenderDriver driver;
  driver.render(environmentOnly(Color(1.0f)), tiny());
  ASSERT_NE(control.contextSeen, nullptr);
  EXPECT_EQ(control.contextSeen->pToneOp, &control);
  // The render's own thread count: the two asked for, or fewer on a machine with fewer processors.
  EXPECT_EQ(control.threadsSeen, std::min(tiny().threads, driver.core().getThreadManager()->numProcessors()));
  EXPECT_EQ(getRenderGlobalContext(), nullptr);
}

TEST(RenderGlobalContext, TheEnvironmentRendersTimesTheMultipliersFrameAfterFrame) {
  ScalingControl control;
  CurrentExposureControl current(&control);
  RenderDriver driver;
  const Color e(0.5f, 0.25f, 2.0f);
  // The multipliers start every frame at 1, so the control's scale does not compound.
  for (int frame = 0; frame < 2; ++frame) {
    const RenderedImage image = driver.render(environmentOnly(e), tiny());
    for (const AColor& p : image.pixels)
      EXPECT_EQ(p.color(), e * control.scale) << "frame " << frame;
    EXPECT_EQ(control.getExposure(), control.scale);
  }
  EXPECT_EQ(control.updates, 2);
  EXPECT_EQ(control.applied, 2);
  EXPECT_EQ(control.released, 2);
  // The installed mapper was the render's only.
  EXPECT_NE(driver.core().getColorMapper(), static_cast<KeloColorMapper*>(&control));
}

TEST(RenderGlobalContext, AControlDeletedBetweenRendersIsNeverCalled) {
  auto control = std::make_unique<ScalingControl>();
  CurrentExposureControl current(control.get());
  RenderDriver driver;
  const Color e(0.5f);
  EXPECT_EQ(driver.render(environmentOnly(e), tiny()).pixels[0].color(), e * control->scale);
  control.reset();  // leaves the exposure manager too
  EXPECT_EQ(CurrentExposureControl::manager()->GetToneOperator(), nullptr);
  EXPECT_EQ(driver.render(environmentOnly(e), tiny()).pixels[0].color(), e);
}

}  // namespace
}  // namespace KUtils
