// The host's decomposition of affine transforms.
#include "host/decomp.h"

#include <cmath>

namespace {

// Three rows in double precision.
struct Rows {
  double m[3][3];

  double det() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  }
  double norm() const {
    double sum = 0.0;
    for (const auto& row : m)
      for (double v : row)
        sum += v * v;
    return std::sqrt(sum);
  }
  // The transposed inverse: the rows' pairwise cross products over the determinant.
  Rows inverseTransposed(double d) const {
    Rows r;
    for (int i = 0; i < 3; ++i) {
      const double* a = m[(i + 1) % 3];
      const double* b = m[(i + 2) % 3];
      r.m[i][0] = (a[1] * b[2] - a[2] * b[1]) / d;
      r.m[i][1] = (a[2] * b[0] - a[0] * b[2]) / d;
      r.m[i][2] = (a[0] * b[1] - a[1] * b[0]) / d;
    }
    return r;
  }
};

// The orthogonal factor Q of M = Q S (S symmetric, positive): the mean of Q and its transposed inverse, repeated,
// each step scaled so that it converges quickly from axes of very different lengths.
Rows orthogonalFactor(Rows q) {
  for (int step = 0; step < 100; ++step) {
    const double d = q.det();
    const Rows inv = q.inverseTransposed(d);
    const double gamma = std::sqrt(inv.norm() / q.norm());
    double change = 0.0;
    Rows next;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        next.m[i][j] = 0.5 * (gamma * q.m[i][j] + inv.m[i][j] / gamma);
        change = std::fmax(change, std::fabs(next.m[i][j] - q.m[i][j]));
      }
    q = next;
    if (change < 1e-12)
      break;
  }
  return q;
}

}  // namespace

void decomp_affine(const Matrix3& A, AffineParts* parts) {
  parts->t = A.GetTrans();
  Rows rows;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rows.m[i][j] = A.GetRow(i)[j];
  const double det = rows.det();
  parts->f = det < 0.0 ? -1.0f : 1.0f;
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det) || !std::isfinite(rows.norm())) {
    parts->q = Quat();
    return;
  }
  const Rows q = orthogonalFactor(rows);
  Matrix3 rotation;
  for (int i = 0; i < 3; ++i)
    rotation.SetRow(i, Point3(float(parts->f * q.m[i][0]), float(parts->f * q.m[i][1]), float(parts->f * q.m[i][2])));
  parts->q = Quat(rotation);
}
