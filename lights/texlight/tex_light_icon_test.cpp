#include "lights/texlight/tex_light_icon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "lights/texlight/kelo_tex_light.h"

namespace {

// A view 720 units wide (1 pixel a unit) with a non-scaling size of 2: the icon is 2 x 10 x 720 / 360 = 40.
struct View {
  View() {
    vpt.getGW()->setView(Matrix3(), 1.0f, 720, 480);
    vpt.SetNonScalingObjectSize(2.0f);
  }
  ViewExp vpt;
};

TEST(TexLightIcon, KeepsItsSizeOnScreenAndLeavesTheScaleOut) {
  View view;
  KeloTexLight* light = new KeloTexLight();
  INode node;
  node.SetObjectRef(light);
  Matrix3 tm;
  tm.Scale(Point3(3.0f, 3.0f, 3.0f));
  tm.SetTrans(Point3(100.0f, 0.0f, 0.0f));
  node.SetNodeTM(0, tm);
  EXPECT_FLOAT_EQ(texLightIconSize(0, &node, &view.vpt), 40.0f);
  Box3 box;
  light->GetLocalBoundBox(0, &node, &view.vpt, box);
  EXPECT_EQ(box.pmax.x, 40.0f);
  EXPECT_EQ(box.pmin.z, -40.0f);
  light->GetWorldBoundBox(0, &node, &view.vpt, box);
  EXPECT_FLOAT_EQ(box.pmin.x, 60.0f) << "the node's scale does not grow the icon";
  EXPECT_FLOAT_EQ(box.pmax.x, 140.0f);
  light->GetWorldBoundBox(0, nullptr, &view.vpt, box);
  EXPECT_TRUE(box.IsEmpty());

  GraphicsWindow gw;
  drawTexLightIcon(&gw, 40.0f);
  ASSERT_EQ(gw.drawCalls().size(), 3u);
  for (const GWDrawCall& circle : gw.drawCalls()) {
    EXPECT_EQ(circle.points.size(), 20u);
    for (const Point3& p : circle.points) EXPECT_NEAR(p.Length(), 20.0f, 1e-4f);
  }
  // Picking in this top view finds the circles of radius 20 round the node (two of them edge-on), not the places
  // the node's scale would put them.
  auto picks = [&](const Point3& world) {
    IPoint2 p = view.vpt.getGW()->worldToScreen(world);
    return light->HitTest(0, &node, POINT_RGN, 0, 0, &p, &view.vpt);
  };
  EXPECT_EQ(picks(Point3(120.0f, 0.0f, 0.0f)), 1);
  EXPECT_EQ(picks(Point3(110.0f, 10.0f, 0.0f)), 0) << "inside, 6 pixels and more from every circle";
  EXPECT_EQ(picks(Point3(160.0f, 0.0f, 0.0f)), 0);
  EXPECT_EQ(light->Display(0, &node, &view.vpt, 0), 1);
  light->DeleteThis();
}

// Clicks place the light where they snap: the first goes on, a later one ends; without a light, or on an
// abort, the creation is aborted.
TEST(TexLightIcon, CreationPlacesTheLightAtTheSnappedPoint) {
  View view;
  KeloTexLight* light = new KeloTexLight();
  CreateMouseCallBack* callback = light->GetCreateMouseCallBack();
  IPoint2 snapped;
  const IPoint2 at(400, 200);
  const Point3 expected = view.vpt.SnapPoint(at, snapped);
  Matrix3 mat;
  EXPECT_EQ(callback->proc(&view.vpt, MOUSE_POINT, 0, 0, at, mat), CREATE_CONTINUE);
  EXPECT_EQ((mat.GetTrans() - expected).Length(), 0.0f);
  EXPECT_EQ(callback->proc(&view.vpt, MOUSE_MOVE, 1, 0, IPoint2(360, 240), mat), CREATE_CONTINUE);
  EXPECT_EQ(mat.GetTrans().Length(), 0.0f) << "the middle of the view is the plane's origin";
  EXPECT_EQ(callback->proc(&view.vpt, MOUSE_FREEMOVE, 1, 0, at, mat), CREATE_CONTINUE);
  EXPECT_EQ(callback->proc(&view.vpt, MOUSE_POINT, 1, 0, at, mat), CREATE_STOP);
  EXPECT_EQ(callback->proc(&view.vpt, MOUSE_ABORT, 1, 0, at, mat), CREATE_ABORT);
  static_cast<TexLightCreateCallback*>(callback)->setLight(nullptr);
  EXPECT_EQ(callback->proc(&view.vpt, MOUSE_POINT, 0, 0, at, mat), CREATE_ABORT);
  light->DeleteThis();
}

}  // namespace
