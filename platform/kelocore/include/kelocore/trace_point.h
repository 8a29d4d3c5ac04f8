// A point in world space in double precision: hit points and ray origins.
#pragma once

#include "vector.h"

namespace KUtils {

struct TracePoint {
  double x = 0.0, y = 0.0, z = 0.0;

  TracePoint() = default;
  constexpr TracePoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
  explicit TracePoint(const Vector& v) : x(v.x), y(v.y), z(v.z) {}

  Vector toVector() const { return Vector(float(x), float(y), float(z)); }
};

inline TracePoint operator+(const TracePoint& p, const Vector& v) {
  return TracePoint(p.x + v.x, p.y + v.y, p.z + v.z);
}
inline Vector operator-(const TracePoint& a, const TracePoint& b) {
  return Vector(float(a.x - b.x), float(a.y - b.y), float(a.z - b.z));
}
// The point at parameter t along a ray from p with direction d, in double precision.
inline TracePoint pointAlong(const TracePoint& p, const Vector& d, double t) {
  return TracePoint(p.x + d.x * t, p.y + d.y * t, p.z + d.z * t);
}

}  // namespace KUtils
