// Ellipses for the lights' viewport figures, in any plane: the lights outline their luminous shapes and icons
// with them.
#pragma once

#include <vector>

#include "host/point3.h"
#include "host/viewport.h"

namespace KUtils {

// The corners of a closed polygon of `segments` sides round the ellipse centre + u cos(phi) + v sin(phi), the
// first at phi = 0.
std::vector<Point3> ellipsePoints(const Point3& centre, const Point3& u, const Point3& v, int segments);
// Draws that polygon closed.
void drawEllipse(GraphicsWindow* gw, const Point3& centre, const Point3& u, const Point3& v, int segments);

}  // namespace KUtils
