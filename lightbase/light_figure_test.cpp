/*
 * Checks the shared figure helpers against stub nodes and a recording graphics window. It covers
 * the colour precedence of frozen over selected over on or off, and the byte layout of the wire
 * colour. It also covers the target-line length in object space and the target-line colour for
 * each wire colour, frozen state and on or off.
 */
#include "lightbase/light_figure.h"

#include <gtest/gtest.h>

namespace KUtils {
namespace {

TEST(LightFigure, ColourFollowsFrozenSelectedAndOn) {
  const Point3 light = GetUIColor(uiColorLight);
  const struct {
    int frozen, selected;
    bool enabled;
    Point3 color;
  } cases[] = {
      {1, 1, true, GetUIColor(uiColorFrozen)},
      {0, 1, false, GetUIColor(uiColorSelection)},
      {0, 0, true, light},
      {0, 0, false, light * 0.25f},
  };
  // The first two cases show that frozen wins even while selected, and selected wins even while
  // the light is off.
  for (const auto& c : cases) {
    INode node;
    node.SetFrozen(c.frozen);
    node.SetSelected(c.selected);
    EXPECT_EQ(lightFigureColor(&node, c.enabled), c.color) << c.frozen << c.selected << c.enabled;
  }
  const DWORD wire = lightWireColor();
  // Red sits in the low byte, green in the next, blue above them.
  EXPECT_EQ(wire & 0xff, DWORD(light.x * 255.0f));
  EXPECT_EQ((wire >> 8) & 0xff, DWORD(light.y * 255.0f));
  EXPECT_EQ(wire >> 16, DWORD(light.z * 255.0f));
}

TEST(LightFigure, TargetLineRunsToTheTargetInObjectSpace) {
  INode node, target;
  Matrix3 stretched;
  // The z axis is scaled to length 2 and the node sits 10 units along z, so the 10-unit world
  // distance to the target becomes 5.
  stretched.Scale(Point3(1.0f, 1.0f, 2.0f));
  stretched.SetTrans(Point3(0.0f, 0.0f, 10.0f));
  node.SetNodeTM(0, stretched);
  EXPECT_EQ(targetLineLength(0, &node), 0.0f) << "no target";
  node.SetTarget(&target);
  EXPECT_FLOAT_EQ(targetLineLength(0, &node), 5.0f) << "10 units over a z axis of length 2";
  Matrix3 squashed;
  squashed.Scale(Point3(1.0f, 1.0f, 0.0f));
  // A zero z scale gives an axis of length 0, which takes the 0 branch instead of dividing.
  node.SetNodeTM(0, squashed);
  EXPECT_EQ(targetLineLength(0, &node), 0.0f) << "no z axis";
}

TEST(LightFigure, TargetLineColours) {
  // The figure colour preset on the window stands for the caller's colour; only the frozen case
  // should leave it in place. 0x0000ff has red in its low byte.
  const Point3 red(1.0f, 0.0f, 0.0f), figure(0.1f, 0.2f, 0.3f);
  const struct {
    DWORD wire;
    int frozen;
    bool enabled;
    Point3 color;
  } cases[] = {
      {0x0000ff, 0, true, red},
      {0x0000ff, 0, false, red * 0.5f},
      {lightWireColor(), 0, true, GetUIColor(uiColorTargetLine)},
      {0x0000ff, 1, true, figure},
  };
  for (const auto& c : cases) {
    INode node, target;
    node.SetTarget(&target);
    node.SetWireColor(c.wire);
    node.SetFrozen(c.frozen);
    GraphicsWindow gw;
    gw.setColor(LINE_COLOR, figure);
    drawTargetLine(0, &node, &gw, c.enabled, false);
    // Only the single target-line polyline should be recorded.
    ASSERT_EQ(gw.drawCalls().size(), 1u);
    EXPECT_EQ(gw.drawCalls()[0].lineColor, c.color) << c.wire << c.frozen << c.enabled;
  }
}

}  // namespace
}  // namespace KUtils
