// The host's three-float point and vector.
#pragma once

#include <cmath>

class Point3 {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;
  constexpr Point3() = default;
  constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}
  Point3 operator+(const Point3& p) const { return Point3(x + p.x, y + p.y, z + p.z); }
  Point3 operator-(const Point3& p) const { return Point3(x - p.x, y - p.y, z - p.z); }
  Point3 operator-() const { return Point3(-x, -y, -z); }
  Point3 operator*(float f) const { return Point3(x * f, y * f, z * f); }
  Point3 operator/(float f) const { return Point3(x / f, y / f, z / f); }
  float operator%(const Point3& p) const { return x * p.x + y * p.y + z * p.z; }  // dot product
  Point3 operator^(const Point3& p) const {  // cross product
    // For example, (1,0,0) ^ (0,1,0) gives (0,0,1).
    return Point3(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x);
  }
  // Index 0 is x and 1 is y; any other index, negative or past 2, falls to z rather than failing.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Components are compared exactly, with no tolerance, so values that differ only by rounding
  // compare unequal.
  bool operator==(const Point3& p) const { return x == p.x && y == p.y && z == p.z; }
  bool operator!=(const Point3& p) const { return !(*this == p); }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Point3 Normalize() const {
    const float l = Length();
    // A zero-length vector comes back unchanged instead of being divided by zero; otherwise one
    // reciprocal is multiplied into all three components.
    return l > 0.0f ? *this * (1.0f / l) : *this;
  }
};
