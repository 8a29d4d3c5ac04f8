#include "carpaint/flake_mapping_frame.h"

#include <random>

#include <gtest/gtest.h>

namespace KUtils {
namespace {

void expectNear(const Vector& actual, const Vector& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(TriplanarFrame, FacesCoordinatesAndFrames) {
  struct Case {
    Vector n;
    Vector uvw, tangent, bitangent;
  };
  const Vector p(1.0f, 2.0f, 3.0f);
  // On the X face u follows y and v follows z, so the tangent follows y too.
  const Case cases[] = {
      {Vector(0, 0, 1), Vector(1.0f, 1.5f, 1.5f), Vector(1, 0, 0), Vector(0, 1, 0)},
      {Vector(1, 0, 0), Vector(1.5f, 2.0f, 0.5f), Vector(0, 1, 0), Vector(0, 0, 1)},
      {Vector(0, 1, 0), Vector(0.0f, 2.0f, 1.0f), Vector(-1, 0, 0), Vector(0, 0, 1)},
  };
  for (const Case& c : cases) {
    const Vector shadingNormal = normalize(c.n);
    const FlakeMappingFrame frame = triplanarFrame(p, c.n, shadingNormal, Vector(), Vector());
    expectNear(frame.uvw, c.uvw);
    expectNear(frame.normal, shadingNormal);
    expectNear(frame.tangent, c.tangent);
    expectNear(frame.bitangent, c.bitangent);
  }
}

TEST(TriplanarFrame, FootprintFollowsTheFaceCoordinates) {
  const Vector dPdx(0.1f, 0.2f, 0.4f), dPdy(-0.3f, 0.05f, 0.0f);
  const Vector p(0.0f, 0.0f, 0.0f);
  expectNear(triplanarFrame(p, Vector(0, 0, 1), Vector(0, 0, 1), dPdx, dPdy).footprint, Vector(0.15f, 0.1f, 0.0f));
  expectNear(triplanarFrame(p, Vector(0, -1, 0), Vector(0, -1, 0), dPdx, dPdy).footprint,
             Vector(0.15f, 0.2f, 0.0f));
  // X face: u from y, v from z, as its coordinates.
  expectNear(triplanarFrame(p, Vector(1, 0, 0), Vector(1, 0, 0), dPdx, dPdy).footprint, Vector(0.1f, 0.2f, 0.0f));
}

TEST(TriplanarFrame, OrthonormalFrameForRandomNormals) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  for (int i = 0; i < 1000; ++i) {
    const Vector n = normalize(Vector(coordinate(random), coordinate(random), coordinate(random)));
    const FlakeMappingFrame frame = triplanarFrame(Vector(0.3f, 0.1f, -0.2f), n, n, Vector(), Vector());
    EXPECT_NEAR(frame.tangent.length(), 1.0f, 1e-4f);
    EXPECT_NEAR(frame.bitangent.length(), 1.0f, 1e-4f);
    EXPECT_NEAR(dot(frame.tangent, n), 0.0f, 1e-4f);
    EXPECT_NEAR(dot(frame.bitangent, n), 0.0f, 1e-4f);
    EXPECT_NEAR(dot(frame.tangent, frame.bitangent), 0.0f, 1e-4f);
    expectNear(cross(frame.tangent, frame.bitangent), n);
  }
}

TEST(TriplanarFrame, TiesGoToTheZFace) {
  const Vector p(1.0f, 2.0f, 3.0f);
  const Vector n = normalize(Vector(1.0f, 1.0f, 0.5f));
  expectNear(triplanarFrame(p, n, n, Vector(), Vector()).uvw, Vector(1.0f, 1.5f, 1.5f));
}

TEST(ExplicitUVWFrame, BasesNormalisedOrAllZeroWithoutThem) {
  const Vector uvw(0.25f, 0.75f, 0.0f), duvw(0.01f, 0.02f, 0.0f);
  const FlakeMappingFrame without = explicitUVWFrame(uvw, duvw, nullptr);
  EXPECT_EQ(without.uvw, uvw);
  EXPECT_EQ(without.footprint, duvw);
  EXPECT_EQ(without.tangent, Vector());
  EXPECT_EQ(without.bitangent, Vector());
  EXPECT_EQ(without.normal, Vector());
  const Vector bases[3] = {Vector(3, 0, 0), Vector(0, 0, 0), Vector(0, 0, -0.5f)};
  const FlakeMappingFrame with = explicitUVWFrame(uvw, duvw, bases);
  EXPECT_EQ(with.tangent, Vector(1, 0, 0));
  EXPECT_EQ(with.bitangent, Vector());
  EXPECT_EQ(with.normal, Vector(0, 0, -1));
}

}  // namespace
}  // namespace KUtils
