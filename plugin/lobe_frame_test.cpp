/*
 * Tests that the frame built around a normal keeps Z equal to the normal with unit, perpendicular
 * X and Y, that the inverse frame yields coordinates fromFrame turns back into the same vector,
 * and which of the two reference axes X comes from.
 */
#include "plugin/lobe_frame.h"

#include <gtest/gtest.h>

namespace KUtils {
namespace {

TEST(LobeFrame, OrthonormalAroundTheNormalWithItsInverse) {
  // The last two normals lie along the first reference axis and its negation, where its cross
  // product with the normal vanishes and build must switch to the second axis.
  const Vector normals[] = {Vector(0, 0, 1), Vector(1, 0, 0), normalize(Vector(0.3f, -0.5f, 0.8f)),
                            normalize(Vector(0.643782f, 0.98432f, 0.324632f)),
                            -normalize(Vector(0.643782f, 0.98432f, 0.324632f))};
  for (const Vector& n : normals) {
    LobeFrame f;
    f.build(n);
    EXPECT_EQ(f.z, n);
    EXPECT_NEAR(f.x.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.y.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(dot(f.x, f.y), 0.0f, 1e-5f);
    EXPECT_NEAR(dot(f.x, n), 0.0f, 1e-5f);
    InverseFrame inv;
    inv.build(f);
    const Vector v(0.2f, -0.7f, 0.4f);
    const Vector c = inv.apply(v);
    const Vector back = f.fromFrame(c);
    EXPECT_NEAR(back.x, v.x, 1e-5f);
    EXPECT_NEAR(back.y, v.y, 1e-5f);
    EXPECT_NEAR(back.z, v.z, 1e-5f);
    // Since Z is the normal, the third coordinate is the vector's component along it.
    EXPECT_NEAR(c.z, dot(n, v), 1e-5f);
  }
}

TEST(LobeFrame, NormalAlongTheFirstReferenceAxisUsesTheSecond) {
  const Vector n = normalize(Vector(0.643782f, 0.98432f, 0.324632f));
  LobeFrame f;
  f.build(n);
  // The same axis literal as the second reference axis, so X must equal normalise(n x it).
  const Vector expected = normalize(cross(n, Vector(0.432902f, 0.43223f, 0.908953f)));
  EXPECT_NEAR(f.x.x, expected.x, 1e-5f);
  EXPECT_NEAR(f.x.y, expected.y, 1e-5f);
  EXPECT_NEAR(f.x.z, expected.z, 1e-5f);
}

// For n = (0, 0, 1) the first axis is far from parallel, so X must come from it and Y from n x X.
TEST(LobeFrame, FirstReferenceAxisOtherwise) {
  const Vector n(0.0f, 0.0f, 1.0f);
  LobeFrame f;
  f.build(n);
  const Vector expected = normalize(cross(n, Vector(0.643782f, 0.98432f, 0.324632f)));
  EXPECT_NEAR(f.x.x, expected.x, 1e-6f);
  EXPECT_NEAR(f.x.y, expected.y, 1e-6f);
  EXPECT_NEAR(f.y.x, normalize(cross(n, f.x)).x, 1e-6f);
}

}  // namespace
}  // namespace KUtils
