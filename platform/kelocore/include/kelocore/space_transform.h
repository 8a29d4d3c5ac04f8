// A change of space as the renderer keeps it: a 3 x 3 single-precision matrix of rows and a double-precision
// offset. A point p maps to p.x m[0] + p.y m[1] + p.z m[2] + offset (row vectors), so world positions far from
// the origin keep their precision.
#pragma once

#include "trace_point.h"
#include "vector.h"

namespace KUtils {

struct SpaceTransform {
  Vector m[3]{Vector(1.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f)};
  TracePoint offset;

  SpaceTransform() = default;
  SpaceTransform(const Vector& x, const Vector& y, const Vector& z, const TracePoint& position)
      : m{x, y, z}, offset(position) {}

  Vector vectorTransform(const Vector& v) const { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }
  TracePoint pointTransform(const TracePoint& p) const {
    return TracePoint(p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + offset.x,
                      p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + offset.y,
                      p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + offset.z);
  }
  // The inverse change of space; a singular matrix gives the identity rows, keeping the offset's inverse.
  SpaceTransform inverse() const;
};

// a then b.
SpaceTransform operator*(const SpaceTransform& a, const SpaceTransform& b);

}  // namespace KUtils
