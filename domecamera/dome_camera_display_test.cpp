/*
 * Tests how the dome camera draws, picks, bounds and creates itself in a test viewport. Each test
 * builds its own Viewport: the module is attached, the class descriptor creates the camera, a node
 * holds it at a fixed pose, and the view is set to a known scale. The tests then call the camera's
 * display, hit-test, bounding-box and creation methods and check the draw calls the graphics
 * window recorded, or the boxes and transforms that come back.
 */
#include <gtest/gtest.h>

#include <win/resource_table.h>

#include <memory>

#include "domecamera/class_desc.h"
#include "domecamera/icon_mesh.h"
#include "domecamera/kelo_dome_camera.h"
#include "plugin/module.h"

namespace {

// The camera is released through its own DeleteThis, not through the plain delete a default
// unique_ptr would use.
struct DeleteThis {
  void operator()(Animatable* a) const { a->DeleteThis(); }
};

// A camera at (10, 0, 0) looking along world +X, seen from the front of a top view 360 units wide (2 pixels per
// unit), where the icon's scale is 1.
struct Viewport {
  std::unique_ptr<KeloDomeCamera, DeleteThis> camera;
  INode node;
  ViewExp view;
  GraphicsWindow& gw = *view.getGW();

  Viewport() {
    // The module that holds the descriptor is attached before the descriptor creates the camera.
    DllMain(ModuleOfAddress(&domeCameraClassDesc), DLL_PROCESS_ATTACH, nullptr);
    camera.reset(static_cast<KeloDomeCamera*>(domeCameraClassDesc.Create(FALSE)));
    node.SetObjectRef(camera.get());
    // The rows send local Z to world -X, so the camera's -Z view axis points along world +X, and a
    // target 100 units down local -Z lands at world (110, 0, 0).
    node.SetNodeTM(0, Matrix3(Point3(0.0f, 0.0f, 1.0f), Point3(0.0f, 1.0f, 0.0f), Point3(-1.0f, 0.0f, 0.0f),
                              Point3(10.0f, 0.0f, 0.0f)));
    // wireColor reads the low byte as red, so this gives red 0x99, green 0x66, blue 0x33.
    node.SetWireColor(0x00336699);
    // At 2 pixels per unit in 720 x 480 the world origin is pixel (360, 240), so the camera at x =
    // 10 sits at pixel 380.
    gw.setView(Matrix3(), 2.0f, 720, 480);
  }

  int hitAt(int x, int y) {
    IPoint2 p(x, y);
    return camera->HitTest(0, &node, POINT_RGN, 0, 0, &p, &view);
  }
};

TEST(DomeCameraDisplay, DrawsTheIconInWireframeAndTheLineToTheTarget) {
  Viewport v;
  v.gw.setRndMode(GW_ILLUM | GW_Z_BUFFER);
  // Display must keep only the Z-buffer bit of the mode while drawing, and must put these limits
  // back afterwards.
  v.gw.setRndLimits(GW_ILLUM | GW_Z_BUFFER);
  EXPECT_EQ(v.camera->Display(0, &v.node, &v.view, 0), 1);
  EXPECT_EQ(v.gw.getRndLimits(), DWORD(GW_ILLUM | GW_Z_BUFFER));
  const std::vector<GWDrawCall>& calls = v.gw.drawCalls();
  // The icon mesh, then the target line's polyline, then its end marker.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, GWDrawCall::MeshRender);
  EXPECT_EQ(calls[0].limits, DWORD(GW_WIREFRAME | GW_BACKCULL | GW_EDGES_ONLY | GW_Z_BUFFER));
  EXPECT_EQ(calls[0].lineColor, Point3(0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f));
  EXPECT_EQ(calls[0].transform.GetTrans(), Point3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(calls[1].kind, GWDrawCall::Polyline);
  ASSERT_EQ(calls[1].points.size(), 2u);
  EXPECT_EQ(calls[1].points[1], Point3(0.0f, 0.0f, -100.0f));
  EXPECT_EQ(calls[2].kind, GWDrawCall::Marker);
  EXPECT_EQ(calls[2].marker, HOLLOW_BOX_MRKR);
  EXPECT_EQ(calls[2].transform.PointTransform(calls[2].points[0]), Point3(110.0f, 0.0f, 0.0f));
}

// Selected: the selection colour; frozen or dependent: the colour the host set stays.
TEST(DomeCameraDisplay, TheLineColourFollowsTheNodesState) {
  // Selected nodes get the selection colour, which is white in this test host, whether or not they
  // are frozen.
  const struct {
    int selected, frozen;
    Point3 color;
  } cases[] = {{1, 0, Point3(1.0f, 1.0f, 1.0f)}, {1, 1, Point3(1.0f, 1.0f, 1.0f)}, {0, 1, Point3(0.25f, 0.5f, 0.75f)}};
  for (const auto& c : cases) {
    Viewport v;
    v.node.SetSelected(c.selected);
    v.node.SetFrozen(c.frozen);
    // This colour stands for the one the host set; only an unselected node that is neither frozen
    // nor dependent overrides it.
    v.gw.setColor(LINE_COLOR, 0.25f, 0.5f, 0.75f);
    v.camera->Display(0, &v.node, &v.view, 0);
    EXPECT_EQ(v.gw.drawCalls()[0].lineColor, c.color) << c.selected << c.frozen;
  }
}

// The icon keeps its size on screen: a scaled node scales the target line, not the icon.
TEST(DomeCameraDisplay, TheIconKeepsItsSizeWhenTheNodeIsScaled) {
  Viewport v;
  Matrix3 scaled = v.node.GetNodeTM(0);
  scaled.Scale(Point3(3.0f, 3.0f, 3.0f));
  v.node.SetNodeTM(0, scaled);
  // The icon scale is 2 × 360 / 360 = 2. The node's scale of 3 is dropped from the icon's pose but
  // kept in the object transform of the line, so the marker lands at 10 + 3 × 100 = 310.
  v.view.SetNonScalingObjectSize(2.0f);
  v.camera->Display(0, &v.node, &v.view, 0);
  EXPECT_FLOAT_EQ(v.gw.drawCalls()[0].transform.GetRow(0).Length(), 2.0f);
  EXPECT_EQ(v.gw.drawCalls()[2].transform.PointTransform(v.gw.drawCalls()[2].points[0]), Point3(310.0f, 0.0f, 0.0f));
}

// The icon takes only the node's rotation and position: a mirrored or sheared node gives it neither.
TEST(DomeCameraDisplay, TheIconIsNeitherMirroredNorShearedWithTheNode) {
  const Matrix3 pose = Viewport().node.GetNodeTM(0);
  Matrix3 mirrored = pose, sheared = pose;
  // The mirror negates one axis. The shear adds half of row 0 to row 1.
  mirrored.SetRow(0, -pose.GetRow(0));
  sheared.SetRow(1, pose.GetRow(1) + pose.GetRow(0) * 0.5f);
  for (const Matrix3& tm : {mirrored, sheared}) {
    Viewport v;
    v.node.SetNodeTM(0, tm);
    v.camera->Display(0, &v.node, &v.view, 0);
    const Matrix3 icon = v.gw.drawCalls()[0].transform;
    for (int i = 0; i < 3; ++i) {
      // Every row must have unit length and be perpendicular to the next. The triple product of +1
      // then rules out a mirror.
      EXPECT_NEAR(icon.GetRow(i).Length(), 1.0f, 1e-5f) << i;
      EXPECT_NEAR(icon.GetRow(i) % icon.GetRow((i + 1) % 3), 0.0f, 1e-5f) << i;
    }
    EXPECT_NEAR(icon.GetRow(0) % (icon.GetRow(1) ^ icon.GetRow(2)), 1.0f, 1e-5f) << "right-handed";
    EXPECT_EQ(icon.GetTrans(), Point3(10.0f, 0.0f, 0.0f));
  }
}

// The icon and the target line are picked; elsewhere nothing is.
TEST(DomeCameraDisplay, PicksTheIconAndTheTargetLine) {
  Viewport v;
  v.gw.setRndLimits(GW_ILLUM | GW_Z_BUFFER);
  // Pixel (380, 240) is the camera itself. (500, 242) lies 70 units along the line and within the
  // 4-pixel hit margin. (380, 100) is 70 units above the icon. (600, 240) lies at x = 120, past
  // the target at 110.
  EXPECT_EQ(v.hitAt(380, 240), 1) << "the icon's body";
  EXPECT_EQ(v.hitAt(500, 242), 1) << "the target line";
  EXPECT_EQ(v.hitAt(380, 100), 0);
  EXPECT_EQ(v.hitAt(600, 240), 0) << "beyond the target";
  EXPECT_EQ(v.gw.getRndLimits(), DWORD(GW_ILLUM | GW_Z_BUFFER));
}

TEST(DomeCameraDisplay, TheBoundingBoxesHoldTheIconAndTheTarget) {
  Viewport v;
  Box3 box;
  v.camera->GetLocalBoundBox(0, &v.node, &v.view, box);
  // At icon scale 1 these are the icon mesh's own bounds.
  EXPECT_EQ(box.pmin, Point3(-6.4f, -6.4f, -11.4f));
  EXPECT_EQ(box.pmax, Point3(6.4f, 6.4f, 5.0f));
  // With the cone bit set, the box reaches down to the target at z = -100.
  v.camera->SetExtendedDisplay(0x8);
  v.camera->GetLocalBoundBox(0, &v.node, &v.view, box);
  EXPECT_EQ(box.pmin.z, -100.0f);

  v.camera->SetExtendedDisplay(0);
  v.camera->GetWorldBoundBox(0, &v.node, &v.view, box);
  // Local +Z maps to world -X, so the icon's top at z = 5 lands at x = 10 - 5 = 5. The target
  // gives the maximum of 110.
  EXPECT_NEAR(box.pmin.x, 5.0f, 1e-5f);
  EXPECT_NEAR(box.pmax.x, 110.0f, 1e-5f);
  EXPECT_NEAR(box.pmax.y, 6.4f, 1e-5f);
  // In icon-place-only mode the box holds just the camera's position and the target point.
  v.camera->SetExtendedDisplay(0x20);
  v.camera->GetWorldBoundBox(0, &v.node, &v.view, box);
  EXPECT_EQ(box.pmin, Point3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(box.pmax, Point3(110.0f, 0.0f, 0.0f));
}

// One click places the camera where it lands on the construction plane; a drag before it follows the mouse.
TEST(DomeCameraDisplay, OneClickPlacesTheCamera) {
  Viewport v;
  CreateMouseCallBack* callback = v.camera->GetCreateMouseCallBack();
  ASSERT_NE(callback, nullptr);
  // Every call returns the same shared callback.
  EXPECT_EQ(callback, v.camera->GetCreateMouseCallBack());
  Matrix3 tm;
  EXPECT_EQ(callback->proc(&v.view, MOUSE_FREEMOVE, 0, 0, IPoint2(0, 0), tm), CREATE_CONTINUE);
  EXPECT_EQ(tm.GetTrans(), Point3());
  // A move before the click follows the mouse: pixel (380, 240) maps to (10, 0, 0) on the plane.
  EXPECT_EQ(callback->proc(&v.view, MOUSE_MOVE, 0, 0, IPoint2(380, 240), tm), CREATE_CONTINUE);
  EXPECT_EQ(tm.GetTrans(), Point3(10.0f, 0.0f, 0.0f));
  // The click at (340, 200) maps to ((340 - 360) / 2, (240 - 200) / 2, 0) and ends creation.
  EXPECT_EQ(callback->proc(&v.view, MOUSE_POINT, 0, 0, IPoint2(340, 200), tm), CREATE_STOP);
  EXPECT_EQ(tm.GetTrans(), Point3(-10.0f, 20.0f, 0.0f));
  EXPECT_EQ(callback->proc(&v.view, MOUSE_POINT, 1, 0, IPoint2(0, 0), tm), CREATE_CONTINUE);
  EXPECT_EQ(tm.GetTrans(), Point3(-10.0f, 20.0f, 0.0f));
  EXPECT_EQ(callback->proc(&v.view, MOUSE_ABORT, 0, 0, IPoint2(0, 0), tm), CREATE_ABORT);
}

}  // namespace
