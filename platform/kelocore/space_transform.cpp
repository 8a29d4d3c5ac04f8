// Inverse and composition of the renderer's changes of space.
#include "kelocore/space_transform.h"

namespace KUtils {

SpaceTransform SpaceTransform::inverse() const {
  // Cofactors and determinant in double precision: camera frames are often nearly orthonormal, and their
  // inverses feed every world-to-camera mapping of the frame.
  const double a = m[0].x, b = m[0].y, c = m[0].z;
  const double d = m[1].x, e = m[1].y, f = m[1].z;
  const double g = m[2].x, h = m[2].y, i = m[2].z;
  const double c00 = e * i - f * h, c01 = c * h - b * i, c02 = b * f - c * e;
  const double c10 = f * g - d * i, c11 = a * i - c * g, c12 = c * d - a * f;
  const double c20 = d * h - e * g, c21 = b * g - a * h, c22 = a * e - b * d;
  const double det = a * c00 + b * c10 + c * c20;
  SpaceTransform out;
  if (det != 0.0) {
    out.m[0] = Vector(float(c00 / det), float(c01 / det), float(c02 / det));
    out.m[1] = Vector(float(c10 / det), float(c11 / det), float(c12 / det));
    out.m[2] = Vector(float(c20 / det), float(c21 / det), float(c22 / det));
  }
  // The offset is taken through the inverse rows in double precision.
  const TracePoint p = out.pointTransform(TracePoint(-offset.x, -offset.y, -offset.z));
  out.offset = p;
  return out;
}

SpaceTransform operator*(const SpaceTransform& a, const SpaceTransform& b) {
  return SpaceTransform(b.vectorTransform(a.m[0]), b.vectorTransform(a.m[1]), b.vectorTransform(a.m[2]),
                        b.pointTransform(a.offset));
}

}  // namespace KUtils
