/*
 * Drives the sun creation mode through the host's test control with scripted mouse messages. A
 * fixture sets up a viewport and an active window, answers No to the sky question and begins
 * creation. Each test then checks the resulting nodes, undo steps, message boxes, hold and command
 * mode. Teardown ends creation and empties the scene so that each case starts clean.
 */
#include "sky/sun_create_mode.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>

#include <string>

#include "lightbase/light_figure.h"
#include "win/messages.h"
#include "sky/class_descs.h"
#include "sky/kelo_sun.h"
#include "sky/param_ids.h"

namespace {

// The host's viewport at 10 pixels a unit, the origin at pixel (320, 240), made active; the sun's creation begun as
// the host begins it. The sky question is answered No.
struct SunCreation {
  Interface* ip = GetCOREInterface();
  HWND window = reinterpret_cast<HWND>(0x2001);
  // Counted before creation begins, so that tests can compare afterwards how many undo steps were
  // added.
  size_t undoSteps = HostControl::UndoSteps().size();

  SunCreation() {
    // With the origin at pixel (320, 240) and 10 pixels to a unit, a click at (340, 220) lies 2
    // units along x and 2 along y.
    ip->GetViewport(window)->getGW()->setView(Matrix3(), 10.0f, 640, 480);
    ip->SetActiveViewport(window);
    HostControl::ClearMessages();
    // Answering No keeps the sky out of the scene, while the message box is still recorded for the
    // tests to count.
    HostControl::SetMessageBoxAnswer(IDNO);
    EXPECT_TRUE(keloSunClassDesc.BeginCreate(ip));
  }
  ~SunCreation() {
    keloSunClassDesc.EndCreate(ip);
    // Child 0 is fetched again after each deletion because deleting a node shifts the remaining
    // children down.
    while (INode* node = ip->GetRootNode()->GetChildNode(0))
      ip->DeleteNode(node);
    HostControl::ClearMessages();
  }
  // The mouse procedure is fetched afresh on every call because a right click can change the
  // command mode between calls.
  int mouse(int msg, int point, int x, int y) {
    int points = 0;
    MouseCallBack* proc = ip->GetCommandMode()->MouseProc(&points);
    EXPECT_EQ(points, KUtils::LightCreateMode::maxPoints);
    return proc->proc(window, msg, point, 0, IPoint2(x, y));
  }
  int sceneNodes() { return ip->GetRootNode()->NumberOfChildren(); }
};

TEST(SunCreateMode, ClickAndDragMakesTheSunAndItsTarget) {
  SunCreation s;
  ASSERT_EQ(s.ip->GetCommandMode(), &keloSunCreateMode);
  // Lights are hidden along with another flag so that the test can see creation clear only the
  // lights flag.
  s.ip->SetHideByCategoryFlags(HIDE_LIGHTS | 1);
  EXPECT_TRUE(s.mouse(MOUSE_FREEMOVE, 0, 300, 200));
  EXPECT_TRUE(s.mouse(MOUSE_POINT, 0, 320, 240));
  EXPECT_TRUE(s.mouse(MOUSE_MOVE, 1, 325, 240));
  // The release at (340, 220) places the target. Relative to the origin at (320, 240), that is 20
  // pixels right and 20 up, which is (2, 2, 0) in world units.
  EXPECT_FALSE(s.mouse(MOUSE_POINT, 1, 340, 220)) << "the release ends the creation";
  ASSERT_EQ(s.sceneNodes(), 2);
  INode* sunNode = s.ip->GetRootNode()->GetChildNode(0);
  INode* target = sunNode->GetTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(std::string(target->GetName()), std::string(sunNode->GetName()) + ".Target");
  EXPECT_EQ(std::string(sunNode->GetName()).rfind("KeloSun", 0), 0u);
  EXPECT_EQ(sunNode->GetObjectTM(0).GetTrans(), Point3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(target->GetObjectTM(0).GetTrans(), Point3(2.0f, 2.0f, 0.0f));
  EXPECT_EQ(target->GetObjectRef()->ClassID(), Class_ID(TARGET_CLASS_ID, 0));
  EXPECT_EQ(sunNode->GetWireColor(), KUtils::lightWireColor());
  EXPECT_TRUE(sunNode->Selected());
  EXPECT_FALSE(target->Selected());
  EXPECT_EQ(s.ip->GetHideByCategoryFlags(), DWORD(1)) << "lights shown";
  auto* sun = dynamic_cast<KeloSun*>(sunNode->GetObjectRef());
  ASSERT_NE(sun, nullptr);
  EXPECT_TRUE(sun->GetUseLight());
  const auto rollouts = HostControl::Rollouts();
  ASSERT_FALSE(rollouts.empty());
  EXPECT_TRUE(rollouts.back().open) << "the new sun's parameters are edited while it is created";
  const auto steps = HostControl::UndoSteps();
  ASSERT_EQ(steps.size(), s.undoSteps + 1);
  EXPECT_EQ(steps.back(), "Create KeloSun");
  ASSERT_EQ(HostControl::MessageBoxCalls().size(), 1u) << "the sky question, once";
  EXPECT_EQ(HostControl::MessageBoxCalls()[0].caption, "Kelo Sun");

  // The next click finishes the last sun's editing and starts another one.
  EXPECT_TRUE(s.mouse(MOUSE_POINT, 0, 100, 100));
  // Children 0 and 1 are the first sun and its target, so child 2 is the sun that this click
  // started.
  EXPECT_NE(s.ip->GetRootNode()->GetChildNode(2)->GetObjectRef(), sun);
  EXPECT_FALSE(s.mouse(MOUSE_POINT, 1, 120, 100));
  EXPECT_EQ(s.sceneNodes(), 4);
}

TEST(SunCreateMode, EveryCancelledCreationLeavesNoNodeBehind) {
  const struct {
    const char* what;
    bool outerHold;
    int msg, x, y;
    bool modeStays;
  } scripts[] = {
      {"release under 2 pixels from the click", false, MOUSE_POINT, 321, 241, true},
      {"right click mid-drag", false, MOUSE_PROPCLICK, 330, 250, false},
      {"abort", false, MOUSE_ABORT, 330, 250, true},
      {"abort inside another party's hold", true, MOUSE_ABORT, 330, 250, true},
  };
  for (const auto& c : scripts) {
    SCOPED_TRACE(c.what);
    SunCreation s;
    // The outer hold is begun before the click, so the creation's own hold is nested inside it.
    if (c.outerHold)
      theHold.Begin();
    EXPECT_TRUE(s.mouse(MOUSE_POINT, 0, 320, 240));
    EXPECT_TRUE(s.mouse(MOUSE_MOVE, 1, 330, 250));
    EXPECT_EQ(s.sceneNodes(), 2);
    EXPECT_FALSE(s.mouse(c.msg, 1, c.x, c.y));
    EXPECT_EQ(s.sceneNodes(), 0);
    EXPECT_EQ(HostControl::UndoSteps().size(), s.undoSteps);
    EXPECT_TRUE(HostControl::MessageBoxCalls().empty()) << "no question without a sun";
    EXPECT_EQ(s.ip->GetCommandMode() == &keloSunCreateMode, c.modeStays);
    EXPECT_EQ(theHold.Holding() != 0, c.outerHold) << "the other party's hold is its own to end";
    if (c.outerHold)
      theHold.Cancel();
    // Once the right click has left the mode, there is no mode left to test creating again.
    if (!c.modeStays)
      continue;
    // The mode goes on creating after an abandoned creation.
    EXPECT_TRUE(s.mouse(MOUSE_POINT, 0, 320, 240));
    EXPECT_FALSE(s.mouse(MOUSE_POINT, 1, 360, 240));
    EXPECT_EQ(s.sceneNodes(), 2);
  }
}

TEST(SunCreateMode, AClickThatActivatesItsViewportPlacesNothing) {
  SunCreation s;
  // A different window is made active, so the first click in the test window only activates that
  // window.
  s.ip->SetActiveViewport(reinterpret_cast<HWND>(0x2002));
  EXPECT_FALSE(s.mouse(MOUSE_POINT, 0, 320, 240));
  EXPECT_EQ(s.sceneNodes(), 0);
  EXPECT_TRUE(s.mouse(MOUSE_POINT, 0, 320, 240)) << "active now";
  EXPECT_EQ(s.sceneNodes(), 2);
}

// These pin the class, super value and id that the mode reports to the host, and check that it
// neither changes the foreground nor replaces itself with itself.
TEST(SunCreateMode, ModeAnswers) {
  KUtils::LightCreateMode& mode = keloSunCreateMode;
  EXPECT_EQ(mode.Class(), 9);
  EXPECT_EQ(mode.SuperVal(), 0);
  EXPECT_EQ(mode.ID(), 116608);
  EXPECT_EQ(mode.ChangeFGProc(), CHANGE_FG_SELECTED);
  EXPECT_FALSE(mode.ChangeFG(&mode));
}

}  // namespace
