/*
 * Checks that vectors multiply matrices as rows, that the left product mixes rows, and that
 * inverting a transform undoes it for both points and directions, while a singular matrix is
 * reported.
 */
#include "runtime/matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KUtils {
namespace {

void expectNear(const Vector& a, const Vector& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Matrix, UnitAxesAreTheIdentityAndRowsAreTheAxesImages) {
  const Matrix identity(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  EXPECT_EQ(Vector(3, -2, 5) * identity, Vector(3, -2, 5));
  const Matrix m(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 10));
  EXPECT_EQ(Vector(0, 1, 0) * m, Vector(4, 5, 6));
  // (1, 1, 1) sums the three rows: 1 + 4 + 7, 2 + 5 + 8, 3 + 6 + 10.
  EXPECT_EQ(Vector(1, 1, 1) * m, Vector(12, 15, 19));
}

TEST(Matrix, LeftProductMixesRows) {
  const Matrix m(Vector(1, 0, 0), Vector(0, 2, 0), Vector(0, 0, 3));
  const float r[3][3] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}};
  const Matrix p = m.leftMultiplied(r);
  EXPECT_EQ(p[0], Vector(0, 2, 0));
  // Coefficients (1, 0, 1) add row 0 and row 2: (1, 0, 0) + (0, 0, 3).
  EXPECT_EQ(p[1], Vector(1, 0, 3));
  EXPECT_EQ(p[2], Vector(2, 0, 0));
}

TEST(Transform, CopyOntoItselfKeepsIt) {
  Transform t(Matrix(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9)), Vector(10, 11, 12));
  const Transform& same = t;
  t = same;
  EXPECT_EQ(t.m[2], Vector(7, 8, 9));
  EXPECT_EQ(t.offset, Vector(10, 11, 12));
}

TEST(Transform, InverseBringsPointsBack) {
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  // Identity, a rotation by 0.7 about z with an offset, an uneven scale and a general matrix whose
  // determinant is 1 (-24 + 40 - 15).
  const Transform cases[] = {
      {Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(0, 0, 0)},
      {Matrix(Vector(c, s, 0), Vector(-s, c, 0), Vector(0, 0, 1)), Vector(5, -3, 2)},
      {Matrix(Vector(2, 0, 0), Vector(0, 0.5f, 0), Vector(0, 0, 3)), Vector(-1, 1, 100)},
      {Matrix(Vector(1, 2, 3), Vector(0, 1, 4), Vector(5, 6, 0)), Vector(0.25f, 7, -9)},
  };
  for (const Transform& t : cases) {
    bool invertible = false;
    const Transform back = inverse(t, &invertible);
    EXPECT_TRUE(invertible);
    for (const Vector& p : {Vector(1, 2, 3), Vector(-40, 0.5f, 8), Vector(0, 0, 0)}) {
      // Points go through the offset both ways; vectors test the matrices alone, in the other
      // order.
      expectNear(back.transformPoint(t.transformPoint(p)), p, 1e-3f);
      expectNear(t.transformVector(back.transformVector(p)), p, 1e-3f);
    }
  }
}

TEST(Matrix, SingularMatrixHasNoFiniteInverseAndSaysSo) {
  const Matrix flat(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0));
  bool invertible = true;
  const Matrix n = inverse(flat, &invertible);
  // The zero third row makes the determinant 0, so the divisions give infinities or NaNs.
  EXPECT_FALSE(std::isfinite(n[0].x) && std::isfinite(n[2].z));
  EXPECT_FALSE(invertible);
  invertible = true;
  inverse(Transform(Matrix(), Vector(1, 2, 3)), &invertible);
  EXPECT_FALSE(invertible) << "a node scaled to zero";
}

}  // namespace
}  // namespace KUtils
