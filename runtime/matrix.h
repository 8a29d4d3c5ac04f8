// Small frames: a 3x3 matrix of three rows and a transform (a matrix with an offset). Vectors are rows: v M is
// v.x rows[0] + v.y rows[1] + v.z rows[2], so for a rotation the rows are the images of the x, y and z axes.
#pragma once

#include <kelocore/vector.h>

namespace KUtils {

class Matrix {
 public:
  Vector rows[3];

  Matrix() = default;
  Matrix(const Vector& a, const Vector& b, const Vector& c) : rows{a, b, c} {}

  Vector& operator[](int i) { return rows[i]; }
  const Vector& operator[](int i) const { return rows[i]; }

  // The left product R M with a 3x3 coefficient matrix: new row j is the sum over i of r[j][i] times row i.
  Matrix leftMultiplied(const float r[3][3]) const;
};

inline Vector operator*(const Vector& v, const Matrix& m) { return v.x * m.rows[0] + v.y * m.rows[1] + v.z * m.rows[2]; }

// The adjugate over the determinant, with cofactors and determinant formed in double precision and each entry
// divided in single precision. A singular matrix has no inverse: its entries come out infinite or NaN, and
// `invertible` (when given) says whether every entry is finite.
Matrix inverse(const Matrix& m, bool* invertible = nullptr);

class Transform {
 public:
  Matrix m;
  Vector offset;

  Transform() = default;
  Transform(const Matrix& matrix, const Vector& o) : m(matrix), offset(o) {}

  Vector transformPoint(const Vector& p) const { return p * m + offset; }
  Vector transformVector(const Vector& d) const { return d * m; }
};

// Matrix inverted, offset -(o N) with N the inverted matrix; `invertible` as for the matrix.
Transform inverse(const Transform& t, bool* invertible = nullptr);

}  // namespace KUtils
