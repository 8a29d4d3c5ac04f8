// The orthonormal frame the lobes build around a normal, from a fixed reference axis.
#pragma once

#include <kelocore.h>

namespace KUtils {

struct LobeFrame {
  Vector x, y, z;

  // X = normalise(n x a) for the reference axis a, or the second reference axis when n is nearly parallel to the
  // first; Y = normalise(n x X); Z = n.
  void build(const Vector& n);
  // The vector with frame coordinates c.
  Vector fromFrame(const Vector& c) const { return x * c.x + y * c.y + z * c.z; }
  // The frame coordinates of v.
  Vector toFrame(const Vector& v) const { return Vector(dot(x, v), dot(y, v), dot(z, v)); }
};

// The inverse of the matrix whose columns are a frame's axes: it maps a vector to its frame coordinates. Rows by
// cofactors divided by the determinant.
struct InverseFrame {
  float m[3][3] = {};

  void build(const LobeFrame& frame);
  Vector apply(const Vector& v) const {
    return Vector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
  }
};

}  // namespace KUtils
