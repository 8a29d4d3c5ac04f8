/*
 * Checks the sun's viewport figure against the graphics window's recorded draw calls: the order
 * and geometry of the disc, diameters, arrow and target line, the photon cylinder drawn only while
 * selected with the render limits handed back, the local bounding box, and hit testing by pixel.
 * Every test builds a fresh SunInView, whose sun stands 100 units above its target, so the disc
 * radius works out at about 4.66 units, or 9.3 pixels at the view's scale.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lightbase/light_figure.h"
#include "sky/kelo_sun.h"
#include "sky/param_ids.h"

namespace {

// A sun 100 units above its target at the origin, seen from the front (x right, z up) at 2 pixels a unit: the
// origin at pixel (320, 240), the sun at (320, 40). Its disc has the radius 10 x 100 x 695000 / 149140000.
struct SunInView {
  KeloSun sun;
  INode node, target;
  ViewExp view;
  // The 1000 is the figure's factor 10 times the target distance 100, with a size multiplier of 1:
  // about 4.66 units.
  const float discRadius = 1000.0f * 695000.0f / 149140000.0f;

  SunInView() {
    node.SetObjectRef(&sun);
    Matrix3 up;
    up.SetTrans(Point3(0.0f, 0.0f, 100.0f));
    node.SetNodeTM(0, up);
    node.SetTarget(&target);
    const Matrix3 front(Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, -1.0f), Point3(0.0f, 1.0f, 0.0f), Point3());
    view.getGW()->setView(front, 2.0f, 640, 480);
  }
  // Clears the recorded calls first so that indices count from this Display alone, and checks that
  // Display reports it drew.
  const std::vector<GWDrawCall>& display() {
    view.getGW()->clearDrawCalls();
    EXPECT_EQ(sun.Display(0, &node, &view, 0), 1);
    return view.getGW()->drawCalls();
  }
};

// Point 5 of the circle with its z dropped, so the cylinder's far circle at z = -100 measures the
// same way as the disc.
float radiusOf(const GWDrawCall& circle) { return Point3(circle.points[5].x, circle.points[5].y, 0.0f).Length(); }

TEST(SunFigure, DiscArrowAndTargetLine) {
  SunInView s;
  const auto& calls = s.display();
  // Disc, two diameters, the arrow's shaft and heads, its marker, the target line.
  ASSERT_EQ(calls.size(), 8u);
  // One point per segment of the disc's 20.
  ASSERT_EQ(calls[0].points.size(), 20u);
  EXPECT_NEAR(radiusOf(calls[0]), s.discRadius, 1e-4f);
  EXPECT_EQ(calls[1].points[1], Point3(s.discRadius, 0.0f, 0.0f));
  EXPECT_EQ(calls[2].points[1], Point3(0.0f, s.discRadius, 0.0f));
  // The same formula as the figure's arrowTip: about -3.30 for this disc.
  const float u = -std::sqrt(2.0f * s.discRadius * s.discRadius) / 2.0f;
  EXPECT_FLOAT_EQ(calls[3].points[1].z, u);
  EXPECT_EQ(calls[6].marker, CIRCLE_MRKR);
  // The target line ends 100 units below the sun, in the sun's object space.
  EXPECT_EQ(calls[7].points[1], Point3(0.0f, 0.0f, -100.0f));
  EXPECT_EQ(calls[0].lineColor, KUtils::lightFigureColor(&s.node, true));
  EXPECT_EQ(calls[0].transform.GetTrans(), Point3(0.0f, 0.0f, 100.0f));

  Box3 box;
  s.sun.GetLocalBoundBox(0, &s.node, &s.view, box);
  // The arrow's points lie within 0.2 x 3.30 of the axis, inside the disc's square, so x and y
  // stay at the disc radius and z runs from the target line's -100 up to the disc plane.
  EXPECT_EQ(box.Min(), Point3(-s.discRadius, -s.discRadius, -100.0f));
  EXPECT_EQ(box.Max(), Point3(s.discRadius, s.discRadius, 0.0f));
}

TEST(SunFigure, SelectedSunShowsItsPhotonCylinder) {
  SunInView s;
  // Selecting the node makes Display add the photon cylinder.
  s.node.SetSelected(1);
  s.sun.GetParamBlock(0)->SetValue(sun_photon_emit_radius, 0, 30.0f);
  // Limits set before Display must still be in force afterwards, and the last draw call must have
  // been made under them.
  const DWORD limits = GW_WIREFRAME | GW_ILLUM | GW_Z_BUFFER;
  s.view.getGW()->setRndLimits(limits);
  const auto& calls = s.display();
  EXPECT_EQ(s.view.getGW()->getRndLimits(), limits);
  EXPECT_EQ(calls.back().limits, limits);
  ASSERT_EQ(calls.size(), 8u + 6u) << "two circles and four lines";
  // The limits are given back after the cylinder is drawn.
  const std::vector<GWLimitsSet>& limitsSet = s.view.getGW()->limitsSet();
  ASSERT_FALSE(limitsSet.empty());
  EXPECT_EQ(limitsSet.back().limits, limits);
  // The limits were set back only after every draw call, the cylinder's included.
  EXPECT_EQ(limitsSet.back().drawCallsBefore, calls.size());
  EXPECT_EQ(calls[8].points.size(), 40u);
  EXPECT_NEAR(radiusOf(calls[8]), 30.0f, 1e-4f);
  // Call 9 is the cylinder's second circle, at the target's end.
  EXPECT_EQ(calls[9].points[0].z, -100.0f);
  // The fourth side line runs from (0, -30, 0) down to the target's end.
  EXPECT_EQ(calls[13].points[1], Point3(0.0f, -30.0f, -100.0f));
  EXPECT_EQ(calls[8].lineColor, Point3(0.5f, 0.8f, 0.5f));
  Box3 box;
  s.sun.GetLocalBoundBox(0, &s.node, &s.view, box);
  // A photon radius of 30 exceeds the disc's 4.66, so the selected box widens to plus or minus 30.
  EXPECT_EQ(box.Min(), Point3(-30.0f, -30.0f, -100.0f));
  EXPECT_EQ(box.Max(), Point3(30.0f, 30.0f, 0.0f));

  s.node.SetTarget(nullptr);
  // Eight calls less the target line, with no cylinder because the distance falls below the
  // shortest one drawn for.
  EXPECT_EQ(s.display().size(), 7u) << "no target: a disc of no size, no line, no cylinder";
}

// At 2 pixels a unit the sun's centre is pixel (320, 40) and its disc spans about 9.3 pixels: x
// 328 lies 8 pixels out, near the edge, and 340 lies 20 out. Pixel (321, 150) is one pixel off the
// vertical line from y 40 to y 240.
TEST(SunFigure, HitTestFollowsTheFigure) {
  SunInView s;
  const struct {
    int x, y, hit;
    const char* what;
  } clicks[] = {
      {328, 40, 1, "on the disc's edge"},
      {340, 40, 0, "beyond it"},
      {321, 150, 1, "on the target line"},
      {320, 236, 0, "at the target's end of the line"},
  };
  for (const auto& c : clicks) {
    IPoint2 p(c.x, c.y);
    EXPECT_EQ(s.sun.HitTest(0, &s.node, POINT_RGN, 0, 0, &p, &s.view), c.hit) << c.what;
  }
}

}  // namespace
