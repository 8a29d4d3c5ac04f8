// The lobe frame and its inverse.
#include "plugin/lobe_frame.h"

namespace KUtils {

namespace {

// X is the normalised cross product of the normal with this axis; a normal nearly parallel to it
// makes that product close to zero.
const Vector referenceAxis(0.643782f, 0.98432f, 0.324632f);
const Vector fallbackAxis(0.432902f, 0.43223f, 0.908953f);

}  // namespace

void LobeFrame::build(const Vector& n) {
  // Z is n as given, so the frame is orthonormal only for a unit n; then Y = n x X gives X x Y =
  // n, a right-handed frame.
  Vector t = cross(n, referenceAxis);
  if (t.lengthSqr() < 1e-12f)
    t = cross(n, fallbackAxis);
  x = normalize(t);
  y = normalize(cross(n, x));
  z = n;
}

void InverseFrame::build(const LobeFrame& f) {
  // Columns X, Y, Z: a = [[X.x Y.x Z.x], [X.y Y.y Z.y], [X.z Y.z Z.z]].
  const float a[3][3] = {{f.x.x, f.y.x, f.z.x}, {f.x.y, f.y.y, f.z.y}, {f.x.z, f.y.z, f.z.z}};
  const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  // A zero determinant, as from a zero normal, leaves the all-zero matrix, so apply returns the
  // zero vector.
  if (det == 0.0f) {
    *this = InverseFrame();
    return;
  }
  const float inv = 1.0f / det;
  // Each column of the inverse is a row of cofactors divided by the determinant; for an
  // orthonormal right-handed frame det is 1 and the result is the transpose.
  m[0][0] = c00 * inv;
  m[1][0] = c01 * inv;
  m[2][0] = c02 * inv;
  m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
}

}  // namespace KUtils
