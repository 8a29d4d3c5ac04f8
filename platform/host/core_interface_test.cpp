/*
 * Tests the core interface's global state. The frame rate accepts only divisors of a second's
 * ticks, the time is stored and read back, there is no current renderer and unknown interface IDs
 * give null. Nested animate suspensions restore in order. A tone operator's physical-unit
 * conversions are checked, along with its removal from the exposure manager when it is destroyed.
 * The tests share process-wide state, so each one sets the rate, time and animate state back as it
 * found them.
 */
#include "host/core_interface.h"

#include <gtest/gtest.h>

#include "host/animate.h"
#include "host/tone_operator.h"
#include "hostsdk_control.h"

namespace {

TEST(CoreInterface, FrameRateAndTime) {
  EXPECT_EQ(GetFrameRate(), 30);
  HostControl::SetFrameRate(25);
  EXPECT_EQ(GetFrameRate(), 25);
  HostControl::SetFrameRate(0);
  HostControl::SetFrameRate(7);  // does not divide a second's ticks
  EXPECT_EQ(GetFrameRate(), 25);
  // Restores the default rate so later tests see 30 again.
  HostControl::SetFrameRate(30);
  GetCOREInterface()->SetTime(480);
  EXPECT_EQ(GetCOREInterface()->GetTime(), 480);
  GetCOREInterface()->SetTime(0);
  EXPECT_EQ(GetCOREInterface()->GetCurrentRenderer(), nullptr);
  EXPECT_EQ(GetCOREInterface(Interface_ID(1, 2)), nullptr);
}

TEST(CoreInterface, AnimateSuspensionsNestAndRestore) {
  HostControl::SetAnimating(true);
  // The trace runs: on, suspend saves on, turned off, suspend saves off, turned on, resume
  // restores off, resume restores on. A third resume has nothing saved, so the state stays on.
  SuspendAnimate();
  AnimateOff();
  EXPECT_FALSE(Animating());
  SuspendAnimate();
  AnimateOn();
  ResumeAnimate();
  EXPECT_FALSE(Animating());
  ResumeAnimate();
  EXPECT_TRUE(Animating());
  ResumeAnimate();  // nothing saved: stays
  EXPECT_TRUE(Animating());
  HostControl::SetAnimating(false);
}

class PlainToneOperator : public ToneOperator {
 public:
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

TEST(ToneOperator, ConvertsByItsPhysicalUnitAndLeavesTheManagerWhenDeleted) {
  auto* manager = static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetID(), EXPOSURE_MANAGER_INTERFACE);
  {
    PlainToneOperator op;
    EXPECT_EQ(op.SuperClassID(), SClass_ID(0x1180));
    EXPECT_TRUE(op.Active(0));
    op.SetPhysicalUnit(0.0f, 0);  // not a unit: ignored
    // A unit of 0 is refused, so the unit stays 1500. Then 3000 / 1500 = 2 and 2 * 1500 = 3000,
    // and the triple scales the same way to 1 and 0.5.
    EXPECT_EQ(op.GetPhysicalUnit(0), 1500.0f);
    EXPECT_EQ(op.ScalePhysical(3000.0f), 2.0f);
    EXPECT_EQ(op.ScaleRGB(2.0f), 3000.0f);
    float rgb[3] = {1500.0f, 750.0f, 0.0f};
    op.ScalePhysical(rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.5f);
    manager->SetToneOperator(&op);
    EXPECT_EQ(manager->GetToneOperator(), &op);
  }
  // The operator was destroyed at the end of the scope, so the manager holds null again.
  EXPECT_EQ(manager->GetToneOperator(), nullptr);
}

}  // namespace
