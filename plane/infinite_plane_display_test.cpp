/*
 * Tests the infinite plane's viewport drawing, picking, world box, one-click creation and
 * parameter roll-out against the host SDK's recording doubles. Each case builds a fresh Viewport
 * fixture, which attaches the module, creates the plane through its class descriptor and sets up a
 * scaled node in a top view. What was drawn is then read back from the window's recorded draw
 * calls. The roll-out test clears the host control records before each edit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <win/resource_table.h>

#include "host/scene_file.h"
#include "hostsdk_control.h"
#include "plane/class_desc.h"
#include "plane/create_callback.h"
#include "plane/infinite_plane.h"
#include "plugin/module.h"

namespace {

// A plane on a node at (10, 0, 0) scaled by 3, seen in a top view 360 units wide (2 pixels per unit, centre at
// window (360, 240)), where the icon's scale is 1: the plane's centre is at window (380, 240).
struct Viewport {
  // Deleted through DeleteThis, as the host's objects are, rather than by delete.
  std::unique_ptr<InfinitePlane, DeleteThisDeleter> plane;
  INode node;
  ViewExp view;
  GraphicsWindow& gw = *view.getGW();

  Viewport() {
    // Attaches the library the way the host would before anything in it is created.
    DllMain(ModuleOfAddress(&infinitePlaneClassDesc), DLL_PROCESS_ATTACH, nullptr);
    plane.reset(static_cast<InfinitePlane*>(static_cast<Animatable*>(infinitePlaneClassDesc.Create(FALSE))));
    node.SetObjectRef(plane.get());
    Matrix3 tm;
    tm.Scale(Point3(3.0f, 3.0f, 3.0f));
    tm.SetTrans(Point3(10.0f, 0.0f, 0.0f));
    node.SetNodeTM(0, tm);
    node.SetWireColor(0x00336699);
    // At 2 pixels a unit the window's centre 360 is world x 0, so the node's x of 10 lands at
    // window x 380.
    gw.setView(Matrix3(), 2.0f, 720, 480);
  }
};

// The wire colour's low byte is red, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
const Point3 kWire(0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f);

TEST(InfinitePlaneDisplay, DrawsTheSquareTheArrowAndTheLabel) {
  const Point3 p0(-40, -40, 0), p1(40, -40, 0), p2(40, 40, 0), p3(-40, 40, 0), c(0, 0, 0), t(0, 0, 40);
  // Each arrowhead stroke ends at 0.8 of the tip plus 0.2 of a corner: for corner (-40, -40, 0)
  // that is (-8, -8, 32).
  const std::vector<Point3> segments = {p0, p1, p1, p2, p2, p3, p3, p0, p0, p2, p1, p3, c, t,
                                        t, Point3(-8, -8, 32), t, Point3(8, -8, 32), t, Point3(8, 8, 32),
                                        t, Point3(-8, 8, 32)};
  struct Case {
    DWORD limits;
    int iconText;
    bool filled;
  };
  // Wireframe skips the filled square while shaded draws it, and turning the label off drops the
  // two text calls.
  for (const Case& k : {Case{GW_WIREFRAME | GW_Z_BUFFER, 1, false}, Case{GW_ILLUM | GW_Z_BUFFER, 1, true},
                        Case{GW_ILLUM | GW_Z_BUFFER, 0, true}}) {
    SCOPED_TRACE(testing::Message() << k.limits << " " << k.iconText);
    Viewport v;
    v.plane->GetParamBlock(0)->SetValue(pb_icon_text_on, 0, k.iconText);
    v.gw.setRndLimits(k.limits);
    EXPECT_EQ(v.plane->Display(0, &v.node, &v.view, 0), 0);
    const std::vector<GWDrawCall>& calls = v.gw.drawCalls();
    // One segment call, one triangle call when shaded, and two text calls for the shadowed label.
    ASSERT_EQ(calls.size(), size_t(1 + (k.filled ? 1 : 0) + (k.iconText ? 2 : 0)));
    size_t i = 0;
    if (k.filled) {
      const GWDrawCall& square = calls[i++];
      EXPECT_EQ(square.kind, GWDrawCall::Triangles);
      EXPECT_EQ(square.points, (std::vector<Point3>{p0, p1, p2, p2, p3, p0}));
      // Both triangles wind counter-clockwise seen from +z, so every normal is (0, 0, 1).
      EXPECT_EQ(square.normals, std::vector<Point3>(6, Point3(0, 0, 1)));
      EXPECT_EQ(square.uvws, std::vector<Point3>(6, Point3()));
      EXPECT_EQ(square.texture, 1);
      EXPECT_EQ(square.fillColor, kWire);
    }
    const GWDrawCall& lines = calls[i++];
    EXPECT_EQ(lines.kind, GWDrawCall::Segments);
    EXPECT_EQ(lines.points, segments);
    EXPECT_EQ(lines.lineColor, kWire);
    // The scale is removed from the node's transform: the icon is 80 units wide whatever the node's scale.
    EXPECT_EQ(lines.transform.PointTransform(p2), Point3(50, 40, 0));
    if (k.iconText) {
      // "KeloPlane" is 54 x 13 pixels: centred on (380, 240) with integer halves; black, then white up and left.
      EXPECT_EQ(calls[i].kind, GWDrawCall::Text);
      EXPECT_EQ(calls[i].text, "KeloPlane");
      // With integer division, 380 - 54 / 2 = 353 and 240 - 13 / 2 = 234; the white copy sits at
      // (352, 233).
      EXPECT_EQ(calls[i].window.x, 353);
      EXPECT_EQ(calls[i].window.y, 234);
      EXPECT_EQ(calls[i].textColor, Point3(0, 0, 0));
      EXPECT_EQ(calls[i + 1].window.x, 352);
      EXPECT_EQ(calls[i + 1].window.y, 233);
      EXPECT_EQ(calls[i + 1].textColor, Point3(1, 1, 1));
    }
  }
}

TEST(InfinitePlaneDisplay, FrozenOutranksSelected) {
  struct Case {
    int frozen, selected;
    Point3 color;
  };
  // A frozen node takes UI colour 2 whether selected or not, selection alone gives UI colour 0,
  // and neither gives the wire colour.
  for (const Case& k : {Case{0, 0, kWire}, Case{0, 1, GetUIColor(0)}, Case{1, 0, GetUIColor(2)},
                        Case{1, 1, GetUIColor(2)}}) {
    Viewport v;
    v.node.SetFrozen(k.frozen);
    v.node.SetSelected(k.selected);
    v.plane->Display(0, &v.node, &v.view, 0);
    EXPECT_EQ(v.gw.drawCalls()[0].lineColor, k.color) << k.frozen << k.selected;
  }
}

// The icon keeps its size on screen: the display scale follows the view's width, not the node's scale.
TEST(InfinitePlaneDisplay, IconScaleFollowsTheViewAlone) {
  struct Case {
    float nodeScale, pixelsPerUnit, iconSize, expected;
  };
  // The expected x is the non-scaling size x 360 / (720 / pixels per unit): 1 at 2 pixels a unit,
  // 2 at 1 pixel a unit, 1.5 for size 1.5; the node scale never enters.
  for (const Case& k : {Case{3.0f, 2.0f, 1.0f, 1.0f}, Case{0.5f, 2.0f, 1.0f, 1.0f}, Case{3.0f, 1.0f, 1.0f, 2.0f},
                        Case{1.0f, 2.0f, 1.5f, 1.5f}}) {
    Viewport v;
    Matrix3 tm;
    tm.Scale(Point3(k.nodeScale, k.nodeScale, k.nodeScale));
    v.node.SetNodeTM(0, tm);
    v.gw.setView(Matrix3(), k.pixelsPerUnit, 720, 480);
    v.view.SetNonScalingObjectSize(k.iconSize);
    v.plane->Display(0, &v.node, &v.view, 0);
    EXPECT_NEAR(v.gw.drawCalls()[0].transform.PointTransform(Point3(1, 0, 0)).x, k.expected, 1e-6f);
  }
}

TEST(InfinitePlaneDisplay, HitTestsPointsCrossingsAndWindows) {
  struct Case {
    const char* what;
    DWORD limits;
    int type, crossing;
    std::vector<IPoint2> points;
    int expected;
  };
  // Window (380, 240) is the centre; the square spans x 300..460 and y 160..320 (the arrow points at the viewer).
  const Case cases[] = {
      {"on a side, within 4 pixels", GW_WIREFRAME, POINT_RGN, 0, {IPoint2(463, 280)}, 1},
      {"5 pixels off a side", GW_WIREFRAME, POINT_RGN, 0, {IPoint2(465, 280)}, 0},
      {"inside the square, off every line, wireframe", GW_WIREFRAME, POINT_RGN, 0, {IPoint2(440, 270)}, 0},
      {"inside the square, off every line, shaded", GW_ILLUM, POINT_RGN, 0, {IPoint2(440, 270)}, 1},
      {"on the label", GW_WIREFRAME, POINT_RGN, 0, {IPoint2(400, 244)}, 1},
      {"a crossing rectangle over a corner", GW_WIREFRAME, RECT_RGN, 1, {IPoint2(450, 310), IPoint2(500, 350)}, 1},
      {"a crossing rectangle beside the icon", GW_WIREFRAME, RECT_RGN, 1, {IPoint2(500, 310), IPoint2(600, 350)}, 0},
      {"a window rectangle, answered without a look", GW_WIREFRAME, RECT_RGN, 0, {IPoint2(0, 0), IPoint2(1, 1)}, 1},
  };
  // With a 4 pixel epsilon, x 463 is 3 past the side at 460 and hits, while x 465 is 5 past and
  // misses; only shaded mode fills the square, so the inside point hits there alone.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Viewport v;
    v.gw.setRndLimits(k.limits);
    std::vector<IPoint2> points = k.points;
    EXPECT_EQ(v.plane->HitTest(0, &v.node, k.type, k.crossing, 0, points.data(), &v.view), k.expected);
    EXPECT_EQ(v.gw.getRndLimits(), k.limits);
    // The pick pass draws with GW_PICK set and GW_ILLUM cleared, even in the window case whose
    // answer does not look at it.
    EXPECT_EQ(v.gw.drawCalls().back().limits & (GW_PICK | GW_ILLUM), DWORD(GW_PICK));
  }
}

TEST(InfinitePlaneDisplay, WorldBoxHoldsTheLabelMarginWhetherShownOrNot) {
  for (const int iconText : {1, 0}) {
    Viewport v;
    v.plane->GetParamBlock(0)->SetValue(pb_icon_text_on, 0, iconText);
    Box3 box;
    v.plane->GetWorldBoundBox(0, &v.node, &v.view, box);
    // The icon from (-30, -40, 0) to (50, 40, 40); the label's margin 360 / 360 x (54 / 2) around (10, 0, 0).
    EXPECT_EQ(box.pmin, Point3(-30, -40, -27)) << iconText;
    EXPECT_EQ(box.pmax, Point3(50, 40, 40)) << iconText;
  }
}

TEST(InfinitePlaneCreation, OneClickPlacesThePlane) {
  struct Case {
    int msg, point, answer;
    bool placed;
  };
  // A move or a click at point 0 places the plane, and that click stops at once; later points,
  // free moves, aborts and the unknown message 4 leave the matrix alone.
  const Case cases[] = {{MOUSE_FREEMOVE, 0, CREATE_CONTINUE, false}, {MOUSE_MOVE, 0, CREATE_CONTINUE, true},
                        {MOUSE_POINT, 0, CREATE_STOP, true},         {MOUSE_POINT, 1, CREATE_CONTINUE, false},
                        {MOUSE_MOVE, 1, CREATE_CONTINUE, false},     {MOUSE_ABORT, 0, CREATE_ABORT, false},
                        {4, 0, CREATE_CONTINUE, false}};
  Viewport v;
  CreateMouseCallBack* callback = v.plane->GetCreateMouseCallBack();
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(static_cast<InfinitePlaneCreateCallBack*>(callback)->plane(), v.plane.get());
  for (const Case& k : cases) {
    Matrix3 mat;
    mat.SetTrans(Point3(7, 7, 7));
    EXPECT_EQ(callback->proc(&v.view, k.msg, k.point, 0, IPoint2(380, 200), mat), k.answer) << k.msg << k.point;
    // Window (380, 200) is 20 pixels right of the centre and 40 above it, so at 2 pixels a unit it
    // snaps to (10, 20, 0).
    EXPECT_EQ(mat.GetTrans(), k.placed ? Point3(10, 20, 0) : Point3(7, 7, 7)) << k.msg << k.point;
  }
}

// Each edit builds its roll-out on a procedure of its own; the one the host deleted at the last edit's end is
// never used again.
TEST(InfinitePlaneEdit, EveryRolloutGetsALiveDialogProcedure) {
  Viewport v;
  for (int edit = 0; edit < 2; ++edit) {
    // Clearing the records each round makes Rollouts() show only this edit's roll-out.
    HostControl::ClearRecords();
    v.plane->BeginEditParams(nullptr, 0, nullptr);
    const std::vector<HostControl::Rollout> rollouts = HostControl::Rollouts();
    ASSERT_EQ(rollouts.size(), 1u);
    EXPECT_TRUE(rollouts[0].open);
    EXPECT_EQ(rollouts[0].title, "Parameters");
    EXPECT_EQ(rollouts[0].dialogResource, 101);
    // The library's dialog: the note and the label's check box.
    ASSERT_NE(rollouts[0].dialog, nullptr);
    EXPECT_TRUE(rollouts[0].unboundControls.empty());
    const ResourceDialog& d = *rollouts[0].dialog;
    EXPECT_EQ(std::vector<int>({d.header.cx, d.header.cy, d.header.cdit}), std::vector<int>({108, 33, 2}));
    EXPECT_STREQ(d.font, "MS Sans Serif");
    EXPECT_EQ(d.pointSize, 8);
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_STREQ(d.items[0].text, "Kelo Geometry SDK\nInfinite plane example");
    EXPECT_EQ(std::vector<int>({d.items[0].x, d.items[0].y, d.items[0].cx, d.items[0].cy}),
              std::vector<int>({2, 2, 104, 22}));
    EXPECT_EQ(d.items[1].id, 1000);
    EXPECT_STREQ(d.items[1].text, "Icon text");
    EXPECT_EQ(d.items[1].style, DWORD(BS_AUTOCHECKBOX));
    EXPECT_EQ(std::vector<int>({d.items[1].x, d.items[1].y, d.items[1].cx, d.items[1].cy}),
              std::vector<int>({3, 21, 43, 10}));
    ASSERT_NE(rollouts[0].dialogProc, nullptr);
    // The procedure belongs to this plane and was installed by this round's BeginEditParams.
    EXPECT_EQ(static_cast<const InfinitePlaneDlgProc*>(rollouts[0].dialogProc)->plane(), v.plane.get());
    v.plane->EndEditParams(nullptr, 0, nullptr);
    EXPECT_FALSE(HostControl::Rollouts()[0].open);
    // After the edit ends the descriptor holds no procedure, so the second round shows that a
    // fresh one is installed.
    EXPECT_EQ(infinitePlaneParams.GetUserDlgProc(0), nullptr);
  }
}

}  // namespace
