// The host's affine transform: three axis rows and a translation row, applied to row vectors (p * M).
#pragma once

#include "host/point3.h"

class Matrix3 {
 public:
  // The identity.
  Matrix3() = default;
  Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3)
      : rows_{row0, row1, row2, row3} {}

  void IdentityMatrix() { *this = Matrix3(); }
  Point3 GetRow(int i) const { return rows_[i]; }
  void SetRow(int i, const Point3& p) { rows_[i] = p; }
  Point3 GetTrans() const { return rows_[3]; }
  void SetTrans(const Point3& p) { rows_[3] = p; }
  // Scales the three axis rows.
  void Scale(const Point3& s) {
    for (int i = 0; i < 3; ++i)
      rows_[i] = rows_[i] * s[i];
  }
  // A translation by p in the transform's own frame first, then the transform: the origin moves to p * M.
  void PreTranslate(const Point3& p) { rows_[3] = PointTransform(p); }
  // Makes the three axis rows of unit length, keeping their directions and the translation.
  void NoScale() {
    for (int i = 0; i < 3; ++i)
      rows_[i] = rows_[i].Normalize();
  }

  Point3 PointTransform(const Point3& p) const { return VectorTransform(p) + rows_[3]; }
  Point3 VectorTransform(const Point3& v) const { return rows_[0] * v.x + rows_[1] * v.y + rows_[2] * v.z; }
  // This transform, then m.
  Matrix3 operator*(const Matrix3& m) const {
    return Matrix3(m.VectorTransform(rows_[0]), m.VectorTransform(rows_[1]), m.VectorTransform(rows_[2]),
                   m.PointTransform(rows_[3]));
  }

 private:
  Point3 rows_[4] = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 0, 0)};
};

inline Point3 operator*(const Point3& p, const Matrix3& m) { return m.PointTransform(p); }
inline Point3 VectorTransform(const Matrix3& m, const Point3& v) { return m.VectorTransform(v); }
// The inverse transform (the identity for a singular one).
Matrix3 Inverse(const Matrix3& m);
