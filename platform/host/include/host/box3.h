// The host's axis-aligned box; a box with its minimum above its maximum is empty.
#pragma once

#include <algorithm>
#include <cfloat>

#include "host/matrix3.h"

class Box3 {
 public:
  Point3 pmin{FLT_MAX, FLT_MAX, FLT_MAX};
  Point3 pmax{-FLT_MAX, -FLT_MAX, -FLT_MAX};

  Box3() = default;
  Box3(const Point3& lo, const Point3& hi) : pmin(lo), pmax(hi) {}

  void Init() { *this = Box3(); }
  bool IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
  Point3 Min() const { return pmin; }
  Point3 Max() const { return pmax; }
  // Corner i: bit 0 picks x, bit 1 y and bit 2 z from the maximum.
  Point3 operator[](int i) const {
    return Point3(i & 1 ? pmax.x : pmin.x, i & 2 ? pmax.y : pmin.y, i & 4 ? pmax.z : pmin.z);
  }
  // Grows the box to hold p.
  Box3& operator+=(const Point3& p) {
    pmin = Point3(std::min(pmin.x, p.x), std::min(pmin.y, p.y), std::min(pmin.z, p.z));
    pmax = Point3(std::max(pmax.x, p.x), std::max(pmax.y, p.y), std::max(pmax.z, p.z));
    return *this;
  }
  // The box of the eight corners taken through tm.
  Box3 operator*(const Matrix3& tm) const {
    Box3 out;
    if (IsEmpty()) return out;
    for (int i = 0; i < 8; ++i)
      out += tm.PointTransform((*this)[i]);
    return out;
  }
};
