// The host's quaternions and rotation transforms.
#include "host/quat.h"

#include <cmath>

void Quat::MakeMatrix(Matrix3& mat) const {
  const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y,
              wz = w * z;
  // Row i is the image of axis i.
  mat = Matrix3(Point3(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)),
                Point3(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)),
                Point3(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)), Point3());
}

Quat::Quat(const Matrix3& rotation) {
  // r[i][j]: component i of the image of axis j (the rotation applied to column vectors).
  double r[3][3];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      r[i][j] = rotation.GetRow(j)[i];
  const double trace = r[0][0] + r[1][1] + r[2][2];
  double q[4];  // x, y, z, w
  // From the largest of w, x, y, z, so that no division is by a small number.
  if (trace > 0.0) {
    const double s = 2.0 * std::sqrt(trace + 1.0);
    q[3] = 0.25 * s;
    q[0] = (r[2][1] - r[1][2]) / s;
    q[1] = (r[0][2] - r[2][0]) / s;
    q[2] = (r[1][0] - r[0][1]) / s;
  } else {
    int i = 0;
    if (r[1][1] > r[i][i]) i = 1;
    if (r[2][2] > r[i][i]) i = 2;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double s = 2.0 * std::sqrt(1.0 + r[i][i] - r[j][j] - r[k][k]);
    q[i] = 0.25 * s;
    q[3] = (r[k][j] - r[j][k]) / s;
    q[j] = (r[j][i] + r[i][j]) / s;
    q[k] = (r[k][i] + r[i][k]) / s;
  }
  x = float(q[0]);
  y = float(q[1]);
  z = float(q[2]);
  w = float(q[3]);
}
