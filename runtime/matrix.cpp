// Inverses of matrices and transforms.
#include "runtime/matrix.h"

#include <cmath>

namespace KUtils {

Matrix Matrix::leftMultiplied(const float r[3][3]) const {
  Matrix out;
  for (int j = 0; j < 3; ++j)
    out.rows[j] = r[j][0] * rows[0] + r[j][1] * rows[1] + r[j][2] * rows[2];
  return out;
}

Matrix inverse(const Matrix& m, bool* invertible) {
  auto e = [&m](int row, int column) { return double(m.rows[row][column]); };
  // Cofactor (i, j) goes to entry (j, i) of the adjugate.
  double cof[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the two other rows and columns in cyclic order gives each cofactor its sign: for i
      // = 0, j = 1 it yields e12 e20 - e10 e22, minus the minor.
      const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
      cof[i][j] = e(r0, c0) * e(r1, c1) - e(r0, c1) * e(r1, c0);
    }
  // Expanding along row 0 with the signed cofactors gives the determinant.
  const float det = float(e(0, 0) * cof[0][0] + e(0, 1) * cof[0][1] + e(0, 2) * cof[0][2]);
  Matrix out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out.rows[j][i] = float(cof[i][j]) / det;
  if (invertible) {
    *invertible = true;
    for (const Vector& row : out.rows)
      for (int k = 0; k < 3; ++k)
        *invertible = *invertible && std::isfinite(row[k]);
  }
  return out;
}

Transform inverse(const Transform& t, bool* invertible) {
  const Matrix n = inverse(t.m, invertible);
  // From p' = p M + o, p = p' N - o N, so the inverse offset is -(o N).
  return Transform(n, -(t.offset * n));
}

}  // namespace KUtils
