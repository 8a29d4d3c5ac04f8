#include "lights/ies/ies_create_mode.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>

#include <string>

#include "lights/ies/kelo_ies.h"
#include "lights/ies/param_ids.h"

namespace {

// The host's viewport at 10 pixels a unit, the origin at pixel (320, 240), made active; the IES light's creation
// begun as the host begins it.
struct IESCreation {
  Interface* ip = GetCOREInterface();
  HWND window = reinterpret_cast<HWND>(0x3001);
  size_t undoSteps = HostControl::UndoSteps().size();

  IESCreation() {
    ip->GetViewport(window)->getGW()->setView(Matrix3(), 10.0f, 640, 480);
    ip->SetActiveViewport(window);
    EXPECT_TRUE(iesClassDesc.BeginCreate(ip));
  }
  ~IESCreation() {
    iesClassDesc.EndCreate(ip);
    while (INode* node = ip->GetRootNode()->GetChildNode(0))
      ip->DeleteNode(node);
  }
  int mouse(int msg, int point, int x, int y) {
    int points = 0;
    return ip->GetCommandMode()->MouseProc(&points)->proc(window, msg, point, 0, IPoint2(x, y));
  }
  int sceneNodes() { return ip->GetRootNode()->NumberOfChildren(); }
};

// A click and drag makes the light and, while `targeted` is on, its ".Target" node under the release; with it
// off only the light; either way the undo step has the IES light's name.
TEST(IESCreateMode, ClickAndDragMakesTheLightWithATargetWhenTargeted) {
  for (bool targeted : {true, false}) {
    SCOPED_TRACE(targeted ? "targeted" : "without target");
    IESCreation s;
    ASSERT_EQ(s.ip->GetCommandMode(), &keloIESCreateMode);
    if (!targeted)
      keloIESCreateMode.light()->pblock->SetValue(pb_targeted, 0, FALSE);
    EXPECT_TRUE(s.mouse(MOUSE_POINT, 0, 320, 240));
    EXPECT_TRUE(s.mouse(MOUSE_MOVE, 1, 330, 240));
    EXPECT_FALSE(s.mouse(MOUSE_POINT, 1, 340, 220));
    ASSERT_EQ(s.sceneNodes(), targeted ? 2 : 1);
    INode* lightNode = s.ip->GetRootNode()->GetChildNode(0);
    EXPECT_NE(dynamic_cast<KeloIES*>(lightNode->GetObjectRef()), nullptr);
    INode* target = lightNode->GetTarget();
    if (targeted) {
      ASSERT_NE(target, nullptr);
      EXPECT_EQ(std::string(target->GetName()), std::string(lightNode->GetName()) + ".Target");
      EXPECT_EQ(target->GetObjectTM(0).GetTrans(), Point3(2.0f, 2.0f, 0.0f));
    } else {
      EXPECT_EQ(target, nullptr);
    }
    const auto steps = HostControl::UndoSteps();
    ASSERT_EQ(steps.size(), s.undoSteps + 1);
    EXPECT_EQ(steps.back(), "Create Kelo IES light");
  }
}

// The host's own creation calls: one click places the light; without a light bound the creation is aborted.
TEST(IESCreateMode, TheCreationCallbackPlacesTheLightWithOneClick) {
  KeloIES* light = new KeloIES();
  CreateMouseCallBack* callback = light->GetCreateMouseCallBack();
  ViewExp vpt;
  Matrix3 mat;
  EXPECT_EQ(callback->proc(&vpt, MOUSE_POINT, 0, 0, IPoint2(10, 10), mat), CREATE_STOP);
  EXPECT_EQ(callback->proc(&vpt, MOUSE_MOVE, 1, 0, IPoint2(10, 10), mat), CREATE_CONTINUE);
  EXPECT_EQ(callback->proc(&vpt, MOUSE_ABORT, 1, 0, IPoint2(10, 10), mat), CREATE_ABORT);
  light->DeleteThis();
}

}  // namespace
