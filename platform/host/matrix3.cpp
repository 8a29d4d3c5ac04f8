// The host transform's inverse.
#include "host/matrix3.h"

Matrix3 Inverse(const Matrix3& m) {
  const Point3 a = m.GetRow(0), b = m.GetRow(1), c = m.GetRow(2);
  // Rows of the inverse 3 x 3 are the cross products of the other rows over the determinant, transposed.
  const Point3 bc = b ^ c, ca = c ^ a, ab = a ^ b;
  const double det = double(a % bc);
  if (det == 0.0)
    return Matrix3();
  const float inv = float(1.0 / det);
  const Matrix3 rotation(Point3(bc.x, ca.x, ab.x) * inv, Point3(bc.y, ca.y, ab.y) * inv,
                         Point3(bc.z, ca.z, ab.z) * inv, Point3());
  Matrix3 result = rotation;
  result.SetTrans(-rotation.VectorTransform(m.GetTrans()));
  return result;
}
