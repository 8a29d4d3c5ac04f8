/*
 * Tests Quat and decomp_affine. Every listed rotation, half turns included, survives a trip
 * through a quaternion. A rotation with a translation decomposes to itself with f = 1. Scaled,
 * mirrored and sheared transforms leave a proper rotation with f equal to the determinant's sign,
 * and removing that rotation leaves a symmetric stretch with a positive diagonal. A transform with
 * no volume gives the identity rotation but keeps its translation. The helpers compare rows within
 * a tolerance and check orthonormality.
 */
#include "host/decomp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// This triple product, row 0 dot (row 1 cross row 2) with Point3's % as dot and ^ as cross, is the
// determinant of the 3x3 part.
float det(const Matrix3& m) { return m.GetRow(0) % (m.GetRow(1) ^ m.GetRow(2)); }

// The rotation of the parts as a transform.
Matrix3 rotationOf(const AffineParts& parts) {
  Matrix3 r;
  // Only the rotation is written; the translation row keeps its default.
  parts.q.MakeMatrix(r);
  return r;
}

void expectRows(const Matrix3& got, const Matrix3& want, float tolerance = 1e-6f) {
  // All four rows are compared, the translation row included.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(got.GetRow(i)[j], want.GetRow(i)[j], tolerance) << "row " << i << ", column " << j;
}

void expectRotation(const Matrix3& r) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r.GetRow(i).Length(), 1.0f, 1e-6f) << i;
    // Each row is checked against the next one cyclically, so the three pairs (0,1), (1,2) and
    // (2,0) are all covered.
    EXPECT_NEAR(r.GetRow(i) % r.GetRow((i + 1) % 3), 0.0f, 1e-6f) << i;
  }
  // A determinant of +1 rules out a mirror that would pass the length and orthogonality checks.
  EXPECT_NEAR(det(r), 1.0f, 1e-6f);
}

// Rotations about each axis and about a slanted one, among them half turns, whose quaternions have no w to divide by.
const Matrix3 kRotations[] = {
    Matrix3(),
    Matrix3(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3()),
    Matrix3(Point3(-1, 0, 0), Point3(0, 1, 0), Point3(0, 0, -1), Point3()),
    Matrix3(Point3(1, 0, 0), Point3(0, -1, 0), Point3(0, 0, -1), Point3()),
    Matrix3(Point3(-1, 0, 0), Point3(0, -1, 0), Point3(0, 0, 1), Point3()),
    Matrix3(Point3(0, 0, 1), Point3(0, 1, 0), Point3(-1, 0, 0), Point3()),
    Matrix3(Point3(0, 1, 0), Point3(0, 0, 1), Point3(1, 0, 0), Point3()),
    Matrix3(Point3(0.36f, 0.48f, -0.8f), Point3(-0.8f, 0.6f, 0.0f), Point3(0.48f, 0.64f, 0.6f), Point3()),
};

TEST(Quat, MakesTheRotationItWasMadeOf) {
  for (const Matrix3& r : kRotations) {
    Matrix3 back;
    Quat(r).MakeMatrix(back);
    expectRows(back, r);
  }
}

TEST(DecompAffine, ARotationWithTranslationIsItsOwnRotation) {
  for (Matrix3 tm : kRotations) {
    tm.SetTrans(Point3(1.0f, -2.0f, 3.0f));
    AffineParts parts;
    decomp_affine(tm, &parts);
    EXPECT_EQ(parts.t, Point3(1.0f, -2.0f, 3.0f));
    // Pure rotations have a positive determinant, so f is 1.
    EXPECT_EQ(parts.f, 1.0f);
    Matrix3 rebuilt = rotationOf(parts);
    rebuilt.SetTrans(parts.t);
    expectRows(rebuilt, tm);
  }
}

// Scale, a mirror and a shear are taken out: what remains is a rotation, the nearest one to the axes.
TEST(DecompAffine, TakesOutScaleMirrorAndShear) {
  const Matrix3 slanted = kRotations[7];
  Matrix3 scaled = slanted;
  scaled.Scale(Point3(2.0f, 0.5f, 30.0f));
  Matrix3 mirrored = slanted;
  // Negating one row flips the determinant's sign, so the expected f is -1.
  mirrored.SetRow(0, -slanted.GetRow(0));
  // Row 1 gains half of x, which leaves the determinant at 1 while the axes are no longer
  // orthogonal.
  const Matrix3 sheared(Point3(1, 0, 0), Point3(0.5f, 1, 0), Point3(0, 0, 1), Point3());
  const struct {
    const char* name;
    Matrix3 tm;
    float f;
  } cases[] = {{"scaled", scaled, 1.0f}, {"mirrored", mirrored, -1.0f}, {"sheared", sheared, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AffineParts parts;
    decomp_affine(c.tm, &parts);
    EXPECT_EQ(parts.f, c.f);
    const Matrix3 r = rotationOf(parts);
    expectRotation(r);
    // What is left, f tm times the rotation's inverse, is a symmetric stretch.
    Matrix3 stretch;
    for (int i = 0; i < 3; ++i)
      stretch.SetRow(i, Point3(c.tm.GetRow(i) % r.GetRow(0), c.tm.GetRow(i) % r.GetRow(1), c.tm.GetRow(i) % r.GetRow(2)) *
                            c.f);
    for (int i = 0; i < 3; ++i) {
      // Symmetry is checked on the three off-diagonal pairs, and the diagonal must be positive.
      EXPECT_NEAR(stretch.GetRow(i)[(i + 1) % 3], stretch.GetRow((i + 1) % 3)[i], 1e-5f) << i;
      EXPECT_GT(stretch.GetRow(i)[i], 0.0f) << i;
    }
  }
  AffineParts parts;
  decomp_affine(scaled, &parts);
  // For the scaled case the rotation found is the slanted rotation itself.
  expectRows(rotationOf(parts), slanted);
  decomp_affine(mirrored, &parts);
  Matrix3 negated;
  for (int i = 0; i < 3; ++i)
    negated.SetRow(i, -mirrored.GetRow(i));
  expectRows(rotationOf(parts), negated);
}

TEST(DecompAffine, ATransformWithoutVolumeHasNoRotation) {
  // The zero third row makes the determinant 0, so decomp_affine returns the identity rotation,
  // though it still sets the translation.
  Matrix3 flat(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 0), Point3(4, 5, 6));
  AffineParts parts;
  decomp_affine(flat, &parts);
  EXPECT_EQ(parts.t, Point3(4, 5, 6));
  expectRows(rotationOf(parts), Matrix3());
}

}  // namespace
