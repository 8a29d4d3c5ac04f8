/*
 * Draws the parts of a light's viewport figure that every light shares, in the light's object
 * space. The figure colour comes from the frozen and selected state. It draws an arrow along +z,
 * circles about z, and a line along -z to the target, whose length is the world distance divided
 * by the length of the node's z axis. lightWireColor packs the interface light colour into a wire
 * colour, and drawTargetLine compares against that value to choose the target-line colour.
 */
#include "lightbase/light_figure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/color.h"

namespace KUtils {

namespace {

constexpr MarkerType centreMarker = CIRCLE_MRKR;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

Point3 lightFigureColor(INode* node, bool enabled) {
  if (node->IsFrozen())
    return GetUIColor(uiColorFrozen);
  if (node->Selected())
    return GetUIColor(uiColorSelection);
  const Point3 light = GetUIColor(uiColorLight);
  return enabled ? light : light * 0.25f;
}

DWORD lightWireColor() {
  const Point3 c = GetUIColor(uiColorLight);
  // Red goes in the low byte: a colour (1, 0.5, 0) packs to 255 | 127 << 8, that is 0x7fff, since
  // 127.5 truncates to 127.
  return DWORD(c.x * 255.0f) | (DWORD(c.y * 255.0f) << 8) | (DWORD(c.z * 255.0f) << 16);
}

float targetLineLength(TimeValue t, INode* node) {
  INode* target = node ? node->GetTarget() : nullptr;
  if (!target)
    return 0.0f;
  const Matrix3 tm = node->GetObjectTM(t);
  // The z row's length is the node's z scale; a world distance of 10 over a z axis of length 2
  // gives a line of 5.
  const float axis = tm.GetRow(2).Length();
  const float distance = (target->GetObjectTM(t).GetTrans() - tm.GetTrans()).Length();
  // An infinite or NaN axis length also gives 0, so the line is never infinite or NaN from the
  // axis.
  return axis > 0.0f && std::isfinite(axis) ? distance / axis : 0.0f;
}

void drawLightArrow(GraphicsWindow* gw, float tip) {
  const Point3 origin(0.0f, 0.0f, 0.0f), end(0.0f, 0.0f, tip);
  const Point3 shaft[2] = {origin, end};
  gw->polyline(2, shaft, nullptr, FALSE, nullptr);
  // Each head arm starts at 0.8 of the tip and 0.2 of it sideways; a tip of 10 gives (-2, 0, 8)
  // and (2, 0, 8).
  const Point3 headX[3] = {Point3(-0.2f * tip, 0.0f, 0.8f * tip), end, Point3(0.2f * tip, 0.0f, 0.8f * tip)};
  gw->polyline(3, headX, nullptr, FALSE, nullptr);
  const Point3 headY[3] = {Point3(0.0f, -0.2f * tip, 0.8f * tip), end, Point3(0.0f, 0.2f * tip, 0.8f * tip)};
  gw->polyline(3, headY, nullptr, FALSE, nullptr);
  gw->marker(&origin, centreMarker);
}

void drawCircle(GraphicsWindow* gw, float radius, int segments, float z) {
  std::vector<Point3> points(size_t(std::max(segments, 0)));
  for (int k = 0; k < segments; ++k) {
    // With 4 segments the points fall at 0, 90, 180 and 270 degrees; the closed polyline joins the
    // last point back to the first.
    const double angle = 2.0 * kPi * k / segments;
    points[size_t(k)] = Point3(radius * float(std::cos(angle)), radius * float(std::sin(angle)), z);
  }
  gw->polyline(segments, points.data(), nullptr, TRUE, nullptr);
}

void drawTargetLine(TimeValue t, INode* node, GraphicsWindow* gw, bool enabled, bool hitTest) {
  if (!node->GetTarget())
    return;
  // For a frozen or dependent node the colour is left as the caller set it.
  if (!node->IsFrozen() && !node->Dependent()) {
    const DWORD wire = node->GetWireColor();
    const ::Color wireColor(wire);
    // A wire colour still equal to the default light wire colour is drawn in the target-line UI
    // colour.
    const Point3 color = wire == lightWireColor() ? GetUIColor(uiColorTargetLine)
                                                  : Point3(wireColor.r, wireColor.g, wireColor.b);
    gw->setColor(LINE_COLOR, enabled ? color : color * 0.5f);
  }
  const float length = targetLineLength(t, node) * (hitTest ? 0.9f : 1.0f);
  const Point3 line[2] = {Point3(0.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, -length)};
  gw->polyline(2, line, nullptr, FALSE, nullptr);
}

}  // namespace KUtils
