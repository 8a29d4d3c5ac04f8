// The host's rotation as a unit quaternion.
#pragma once

#include "host/matrix3.h"

class Quat {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;  // the identity
  constexpr Quat() = default;
  constexpr Quat(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
  // The rotation of a transform whose axis rows are orthonormal and right-handed.
  explicit Quat(const Matrix3& rotation);

  // The rotation as a transform: its axis rows rotated, no translation.
  void MakeMatrix(Matrix3& mat) const;
};
