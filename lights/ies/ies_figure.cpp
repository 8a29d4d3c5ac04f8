#include "lights/ies/ies_figure.h"

#include <cmath>
#include <vector>

#include "lightbase/ellipse_outline.h"
#include "lights/scene_units.h"

namespace {

constexpr int kRoundSegments = 20, kCylinderSides = 16;
constexpr float kPointShapeMetres = 0.1f;


Point3 absolute(const Point3& p) { return Point3(std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)); }

// A cylinder from -axis to axis, its end rings spanned by u and v: each side drawn as the line along it with its
// two ring segments.
void drawCylinder(GraphicsWindow* gw, const Point3& axis, const Point3& u, const Point3& v) {
  const std::vector<Point3> ring = KUtils::ellipsePoints(Point3(0.0f, 0.0f, 0.0f), u, v, kCylinderSides);
  for (int k = 0; k < kCylinderSides; ++k) {
    const Point3& here = ring[size_t(k)];
    const Point3& next = ring[size_t((k + 1) % kCylinderSides)];
    Point3 side[4] = {next - axis, here - axis, here + axis, next + axis};
    gw->polyline(4, side, nullptr, FALSE, nullptr);
  }
}

// Three ellipses in the axis planes, semi-axes e.
void drawAxisEllipses(GraphicsWindow* gw, const Point3& e) {
  const Point3 origin(0.0f, 0.0f, 0.0f), x(e.x, 0.0f, 0.0f), y(0.0f, e.y, 0.0f), z(0.0f, 0.0f, e.z);
  KUtils::drawEllipse(gw, origin, x, y, kRoundSegments);
  KUtils::drawEllipse(gw, origin, x, z, kRoundSegments);
  KUtils::drawEllipse(gw, origin, y, z, kRoundSegments);
}

}  // namespace

Point3 luminousHalfExtents(const IESProfile& profile, float metresPerUnit) {
  int shape = 0;
  const KUtils::Vector metres = getLuminousShape(profile, shape);
  const float w = 0.5f * metresInSceneUnits(metres.x, metresPerUnit);
  const float l = 0.5f * metresInSceneUnits(metres.y, metresPerUnit);
  const float h = 0.5f * metresInSceneUnits(metres.z, metresPerUnit);
  switch (shape) {
    case 1: return Point3(w, l, 0.0f);
    case 2: return Point3(-w, -w, 0.0f);
    case 3: return Point3(-w, -w, -w);
    case 4: return Point3(-w, -w, h);
    case 5: return Point3(-h, l, -h);
    case 6: return Point3(w, -h, -h);
    case 7: return Point3(-w, l, 0.0f);
    case 8: return Point3(w, -l, 0.0f);
    case 9: return Point3(-w, l, -h);
    case 10: return Point3(w, -l, h);
    default: {
      const float point = metresInSceneUnits(kPointShapeMetres, metresPerUnit);
      return Point3(point, point, 0.0f);
    }
  }
}

Box3 iesLocalBox(const IESProfile& profile, float metresPerUnit, float targetLength) {
  const Point3 e = luminousHalfExtents(profile, metresPerUnit);
  Box3 box;
  box += e;
  box += e * -1.0f;
  // The arrow is half as long as the shape is wide. The squares of a shape's size in tiny scene units overflow:
  // its length then comes without them.
  const float squares = e.x * e.x + e.y * e.y;
  const float a = -0.5f * (std::isfinite(squares) ? std::sqrt(squares) : std::hypot(e.x, e.y));
  const float head = 0.2f * std::fabs(a);
  for (const Point3& p : {Point3(0.0f, 0.0f, a), Point3(head, 0.0f, 0.8f * a), Point3(-head, 0.0f, 0.8f * a),
                          Point3(0.0f, head, 0.8f * a), Point3(0.0f, -head, 0.8f * a)})
    box += p;
  if (targetLength > 0.0f)
    box += Point3(0.0f, 0.0f, -targetLength);
  return box;
}

void drawLuminousOutline(GraphicsWindow* gw, const IESProfile& profile, float metresPerUnit) {
  int shape = 0;
  getLuminousShape(profile, shape);
  const Point3 e = absolute(luminousHalfExtents(profile, metresPerUnit));
  const Point3 origin(0.0f, 0.0f, 0.0f), x(e.x, 0.0f, 0.0f), y(0.0f, e.y, 0.0f), z(0.0f, 0.0f, e.z);
  switch (shape) {
    case 1: {
      Point3 corners[4] = {Point3(-e.x, -e.y, 0.0f), Point3(e.x, -e.y, 0.0f), Point3(e.x, e.y, 0.0f),
                           Point3(-e.x, e.y, 0.0f)};
      gw->polyline(4, corners, nullptr, TRUE, nullptr);
      break;
    }
    case 2:
    case 7:
    case 8:
      KUtils::drawEllipse(gw, origin, x, y, kRoundSegments);
      break;
    case 3:
    case 9:
    case 10:
      drawAxisEllipses(gw, e);
      break;
    case 4:  // along z: length H, diameter -W
      drawCylinder(gw, z, x, y);
      break;
    case 5:  // along y: length L, diameter -H
      drawCylinder(gw, y, x, z);
      break;
    case 6:  // along x: length W, diameter -H
      drawCylinder(gw, x, y, z);
      break;
    default: {
      const float r = 0.5f * metresInSceneUnits(kPointShapeMetres, metresPerUnit);
      drawAxisEllipses(gw, Point3(r, r, r));
      break;
    }
  }
}
