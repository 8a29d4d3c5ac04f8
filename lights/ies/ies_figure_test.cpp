#include "lights/ies/ies_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A uniform profile whose luminous opening has the given sizes (file units: 1 feet, 2 metres).
IESProfile shaped(float width, float length, float height, int units = 2) {
  const std::string text = "TILT=NONE\n1 1000 1 2 1 1 " + std::to_string(units) + " " + std::to_string(width) + " " +
                           std::to_string(length) + " " + std::to_string(height) + "\n1 1 0\n0 180\n0\n100 100\n";
  IESProfile profile;
  EXPECT_FALSE(parseIESText(profile, text, "shape.ies").isError());
  return profile;
}

// What the outline drew: polylines, points, how far the points reach along each axis, and whether all are finite.
struct Drawn {
  int polylines = 0, points = 0;
  Point3 reach;
  bool finite = true;
};

Drawn outline(const IESProfile& profile, float metresPerUnit) {
  GraphicsWindow gw;
  drawLuminousOutline(&gw, profile, metresPerUnit);
  Drawn drawn;
  for (const GWDrawCall& call : gw.drawCalls()) {
    if (call.kind != GWDrawCall::Polyline)
      continue;
    ++drawn.polylines;
    for (const Point3& p : call.points) {
      ++drawn.points;
      drawn.finite = drawn.finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
      drawn.reach = Point3(std::fmax(drawn.reach.x, std::fabs(p.x)), std::fmax(drawn.reach.y, std::fabs(p.y)),
                           std::fmax(drawn.reach.z, std::fabs(p.z)));
    }
  }
  return drawn;
}

// Each shape's outline and box: how many lines, how far they reach, and the box's half extents, which hold the
// outline.
TEST(IESFigure, OutlinesAndBoxesFollowTheLuminousShape) {
  struct Case {
    const char* name;
    IESProfile profile;
    float metresPerUnit;
    int polylines, points;
    Point3 reach, box;
  };
  const Case cases[] = {
      {"rectangle 2 x 1", shaped(2, 1, 0), 1.0f, 1, 4, Point3(1, 0.5f, 0), Point3(1, 0.5f, 0)},
      {"rectangle in feet", shaped(2, 1, 0, 1), 1.0f, 1, 4, Point3(0.3048f, 0.1524f, 0), Point3(0.3048f, 0.1524f, 0)},
      {"disc 0.5", shaped(-0.5f, 0, 0), 1.0f, 1, 20, Point3(0.25f, 0.25f, 0), Point3(0.25f, 0.25f, 0)},
      {"sphere 0.4", shaped(-0.4f, 0, -0.4f), 1.0f, 3, 60, Point3(0.2f, 0.2f, 0.2f), Point3(0.2f, 0.2f, 0.2f)},
      {"vertical cylinder", shaped(-0.2f, 0, 0.6f), 1.0f, 16, 64, Point3(0.1f, 0.1f, 0.3f), Point3(0.1f, 0.1f, 0.3f)},
      {"cylinder along y", shaped(0, 0.8f, -0.2f), 1.0f, 16, 64, Point3(0.1f, 0.4f, 0.1f), Point3(0.1f, 0.4f, 0.1f)},
      {"cylinder along x", shaped(0.8f, 0, -0.2f), 1.0f, 16, 64, Point3(0.4f, 0.1f, 0.1f), Point3(0.4f, 0.1f, 0.1f)},
      {"ellipse", shaped(-0.4f, 0.2f, 0), 1.0f, 1, 20, Point3(0.2f, 0.1f, 0), Point3(0.2f, 0.1f, 0)},
      {"ellipsoid", shaped(0.4f, -0.2f, -0.6f), 1.0f, 3, 60, Point3(0.2f, 0.1f, 0.3f), Point3(0.2f, 0.1f, 0.3f)},
      {"point in centimetres", shaped(0, 0, 0), 0.01f, 3, 60, Point3(5, 5, 5), Point3(10, 10, 0)},
  };
  for (const Case& c : cases) {
    const Drawn drawn = outline(c.profile, c.metresPerUnit);
    EXPECT_EQ(drawn.polylines, c.polylines) << c.name;
    EXPECT_EQ(drawn.points, c.points) << c.name;
    EXPECT_NEAR((drawn.reach - c.reach).Length(), 0.0f, 1e-4f) << c.name;
    const Box3 box = iesLocalBox(c.profile, c.metresPerUnit, 0.0f);
    EXPECT_NEAR(box.pmax.x, c.box.x, 1e-4f) << c.name;
    EXPECT_NEAR(box.pmax.y, c.box.y, 1e-4f) << c.name;
    EXPECT_NEAR(box.pmin.x, -c.box.x, 1e-4f) << c.name;
    // Below, the box reaches the shape or the arrow's tip, half as long as the shape is wide.
    const float tip = 0.5f * std::sqrt(c.box.x * c.box.x + c.box.y * c.box.y);
    EXPECT_NEAR(box.pmin.z, -std::fmax(c.box.z, tip), 1e-4f) << c.name;
  }
}

// A scale that is not positive, or whose inverse no float holds, leaves the figure and its box without size: finite,
// never infinite.
TEST(IESFigure, AScaleOfNoLengthDrawsNothingInfinite) {
  for (const IESProfile& profile : {shaped(-0.5f, 0, 0), shaped(2, 1, 0, 1), IESProfile()})
    for (const float metresPerUnit : {0.0f, -1.0f, std::nanf(""), 1e-39f}) {
      SCOPED_TRACE(testing::Message() << "shape " << profile.shape << ", metres per unit " << metresPerUnit);
      const Drawn drawn = outline(profile, metresPerUnit);
      EXPECT_GT(drawn.points, 0);
      EXPECT_TRUE(drawn.finite);
      EXPECT_EQ(drawn.reach, Point3(0, 0, 0));
      const Box3 box = iesLocalBox(profile, metresPerUnit, 0.0f);
      EXPECT_EQ(box.pmin, Point3(0, 0, 0));
      EXPECT_EQ(box.pmax, Point3(0, 0, 0));
      EXPECT_FLOAT_EQ(iesLocalBox(profile, metresPerUnit, 7.0f).pmin.z, -7.0f) << "the target line stays";
    }
}

// Sizes in scene units are the file's metres divided by the metres per unit, to the last bit, at common scales
// whose inverse no float holds exactly: yards, kilometres, millimetres and inches.
TEST(IESFigure, SizesAreTheMetresDividedByTheScale) {
  std::vector<IESProfile> profiles = {IESProfile()};  // a point
  for (int i = 1; i <= 40; ++i)
    profiles.push_back(shaped(0.037f * i, 0.011f * i, 0, i % 2 + 1));  // rectangles, in feet and metres
  for (const float metresPerUnit : {0.9144f, 1000.0f, 0.001f, 0.0254f})
    for (const IESProfile& profile : profiles) {
      const Point3 metres = luminousHalfExtents(profile, 1.0f);
      const Point3 units = luminousHalfExtents(profile, metresPerUnit);
      ASSERT_EQ(units, metres / metresPerUnit) << metresPerUnit << " m per unit, half width " << metres.x << " m";
    }
}

// At a scene unit so small that the squares of a shape's sizes overflow, its box is still finite: a 10 m x 4 m
// opening at 1e-30 m per unit.
TEST(IESFigure, TheBoxOfATinySceneUnitIsFinite) {
  const Box3 box = iesLocalBox(shaped(10, 4, 0), 1e-30f, 0.0f);
  const float x = 10.0f / 1e-30f / 2, y = 4.0f / 1e-30f / 2;
  EXPECT_EQ(box.pmax, Point3(x, y, 0));
  EXPECT_EQ(box.pmin.x, -x);
  EXPECT_EQ(box.pmin.y, -y);
  EXPECT_FLOAT_EQ(box.pmin.z, -0.5f * std::hypot(x, y));
  EXPECT_TRUE(std::isfinite(box.pmin.z));
}

TEST(IESFigure, TheBoxReachesTheTarget) {
  const IESProfile disc = shaped(-0.5f, 0, 0);
  EXPECT_FLOAT_EQ(iesLocalBox(disc, 1.0f, 7.0f).pmin.z, -7.0f);
  EXPECT_FLOAT_EQ(iesLocalBox(disc, 1.0f, 0.0f).pmax.z, 0.0f);
  const IESProfile none;  // no profile read: a point
  EXPECT_FLOAT_EQ(iesLocalBox(none, 1.0f, 0.0f).pmax.x, 0.1f);
}

}  // namespace
