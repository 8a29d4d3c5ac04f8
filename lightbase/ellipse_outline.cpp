/*
 * Approximates an ellipse spanned by two axis vectors round a centre with a closed polygon;
 * drawEllipse builds its corners through ellipsePoints and hands them to the window as one closed
 * polyline.
 */
#include "lightbase/ellipse_outline.h"

#include <cmath>

namespace KUtils {

std::vector<Point3> ellipsePoints(const Point3& centre, const Point3& u, const Point3& v, int segments) {
  constexpr double kTwoPi = 6.283185307179586;
  std::vector<Point3> points;
  // A zero or negative count gives no points, and drawEllipse then draws nothing.
  for (int k = 0; k < segments; ++k) {
    const double phi = kTwoPi * k / segments;
    points.push_back(centre + u * float(std::cos(phi)) + v * float(std::sin(phi)));
  }
  return points;
}

void drawEllipse(GraphicsWindow* gw, const Point3& centre, const Point3& u, const Point3& v, int segments) {
  std::vector<Point3> points = ellipsePoints(centre, u, v, segments);
  if (!points.empty())
    gw->polyline(int(points.size()), points.data(), nullptr, TRUE, nullptr);
}

}  // namespace KUtils
