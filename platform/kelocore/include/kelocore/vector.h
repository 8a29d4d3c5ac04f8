// The renderer's three-float vector.
#pragma once

#include <cmath>

namespace KUtils {

// Three floats that are zero unless set.
struct Vector {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  Vector() = default;
  constexpr Vector(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

  // Index 0 gives x, 1 gives y, and any other index, negative or above 2, falls through to z
  // without a check.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  Vector operator-() const { return Vector(-x, -y, -z); }
  Vector& operator+=(const Vector& v) { x += v.x; y += v.y; z += v.z; return *this; }
  Vector& operator-=(const Vector& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  Vector& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

  float lengthSqr() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(lengthSqr()); }
};

// Each binary operator takes its left operand by value and applies the compound form to that copy,
// so neither argument changes.
inline Vector operator+(Vector a, const Vector& b) { return a += b; }
inline Vector operator-(Vector a, const Vector& b) { return a -= b; }
inline Vector operator*(Vector a, float s) { return a *= s; }
inline Vector operator*(float s, Vector a) { return a *= s; }
inline Vector operator/(Vector a, float s) { return a /= s; }
// Exact float comparison with no tolerance: -0.0f equals 0.0f, and a vector holding a NaN is
// unequal to itself.
inline bool operator==(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vector& a, const Vector& b) { return !(a == b); }

inline float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: cross((1,0,0), (0,1,0)) = (0,0,1), and swapping the arguments negates the result.
inline Vector cross(const Vector& a, const Vector& b) {
  return Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// The unit vector along v; the zero vector stays zero.
inline Vector normalize(const Vector& v) {
  // For example, (3,0,4) has length 5 and becomes (0.6, 0, 0.8).
  float len = v.length();
  return len > 0.0f ? v / len : v;
}

}  // namespace KUtils
