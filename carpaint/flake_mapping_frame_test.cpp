/*
 * Checks how a shading point gets its flake-map frame: the triplanar projection's face choice,
 * coordinates, footprint and orthonormal frame around the shading normal. It checks the explicit
 * channel frame with and without basis vectors. It also checks flakeMappingFrame's routing,
 * through an instance's object-space conversion for triplanar and, for explicit channels, through
 * a host shade context or the renderer's real intersection data. The small instance and shade
 * context types defined here answer only what that routing asks for.
 */
#include "carpaint/flake_mapping_frame.h"

#include <random>

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <kelorender.h>

namespace KUtils {
namespace {

// Compared per component to 1e-6, since the frames come out of float normalisation.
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
  // On the Z face u = 0.5 x + 0.5, v = 0.5 y + 0.5 and w = 0.5 z, so this point gives (1, 1.5,
  // 1.5). The X face's rows give u = 0.5 y + 0.5 = 1.5, v = 0.5 z + 0.5 = 2 and w = 0.5 x = 0.5.
  const Vector p(1.0f, 2.0f, 3.0f);
  // On the X face u follows y and v follows z, but the tangent runs along z and the bitangent along -y.
  const Case cases[] = {
      {Vector(0, 0, 1), Vector(1.0f, 1.5f, 1.5f), Vector(1, 0, 0), Vector(0, 1, 0)},
      {Vector(1, 0, 0), Vector(1.5f, 2.0f, 0.5f), Vector(0, 0, 1), Vector(0, -1, 0)},
      {Vector(-1, 0, 0), Vector(1.5f, 2.0f, 0.5f), Vector(0, 0, 1), Vector(0, 1, 0)},
      {Vector(0, 1, 0), Vector(0.0f, 2.0f, 1.0f), Vector(-1, 0, 0), Vector(0, 0, 1)},
      // |n.x| = |n.y| > |n.z|: the Z face.
      {Vector(1, 1, 0.5f), Vector(1.0f, 1.5f, 1.5f), normalize(Vector(10, -8, -4)), normalize(Vector(0, 1, -2))},
  };
  for (const Case& c : cases) {
    const Vector shadingNormal = normalize(c.n);
    // In the tie case the shading normal is (2, 2, 1) / 3. The seed (2, 0, 0) less its 4/3 share
    // along that normal leaves (10, -8, -4) / 9, and the normal crossed with that lies along (0,
    // 1, -2).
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
  // On the Z face u's row is 0.5 x, so dPdx gives 0.05 and dPdy -0.15, and the larger magnitude,
  // 0.15, is kept. v's row 0.5 y gives 0.1 and 0.025.
  expectNear(triplanarFrame(p, Vector(0, 0, 1), Vector(0, 0, 1), dPdx, dPdy).footprint, Vector(0.15f, 0.1f, 0.0f));
  // The Y face's u row is -0.5 x and its v row 0.5 z, giving 0.15 and 0.2.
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
    // Whichever face n picks, the frame must be orthonormal and right-handed around n.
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
  // Equal |x| and |y| fail both strict tests in the face choice, so the Z face's coordinates come
  // out.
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
  // The zero basis is too short to normalise and stays zero; the others are scaled to unit length.
  const Vector bases[3] = {Vector(3, 0, 0), Vector(0, 0, 0), Vector(0, 0, -0.5f)};
  const FlakeMappingFrame with = explicitUVWFrame(uvw, duvw, bases);
  EXPECT_EQ(with.tangent, Vector(1, 0, 0));
  EXPECT_EQ(with.bitangent, Vector());
  EXPECT_EQ(with.normal, Vector(0, 0, -1));
}

// An instance that answers the object-space conversion: object (x, y, z) is world (y, z, x).
struct RotatedInstance : InterfaceSource, ObjectShadeInstance {
  // Gives the object-space conversion for that one id only, and null for any other.
  void* getInterface(int id) override {
    return id == 0x77915061 ? static_cast<ObjectShadeInstance*>(this) : nullptr;
  }
  Vector pointToObject(const KeloContext&, const Vector& p) const override { return Vector(p.y, p.z, p.x); }
  Vector vectorToObject(const KeloContext&, const Vector& v) const override { return Vector(v.y, v.z, v.x); }
};

// An instance that answers no interface.
struct PlainInstance : InterfaceSource {
  void* getInterface(int) override { return nullptr; }
};

TEST(FlakeMappingFrame, TriplanarProjectsTheHitInObjectSpaceWhenTheInstanceConverts) {
  RotatedInstance rotated;
  PlainInstance plain;
  struct Case {
    Vector n;
    InterfaceSource* instance;
    Vector uvw, tangent, bitangent;
  };
  // The frame is always built around the context's own normal, whatever space the projection is in.
  const Case cases[] = {
      {Vector(0, 0, 1), nullptr, Vector(1.0f, 1.5f, 1.5f), Vector(1, 0, 0), Vector(0, 1, 0)},
      {Vector(1, 0, 0), nullptr, Vector(1.5f, 2.0f, 0.5f), Vector(0, 0, 1), Vector(0, -1, 0)},
      {Vector(0, 0, 1), &plain, Vector(1.0f, 1.5f, 1.5f), Vector(1, 0, 0), Vector(0, 1, 0)},
      // In object space the point is (2, 3, 1) and the normal (0, 1, 0): the Y face, whose tangent seed -x is
      // taken around the world normal.
      {Vector(0, 0, 1), &rotated, Vector(-0.5f, 1.0f, 1.5f), Vector(-1, 0, 0), Vector(0, -1, 0)},
      // |n.x| = |n.y| > |n.z|: the Z face.
      {normalize(Vector(1.0f, 1.0f, 0.5f)), nullptr, Vector(1.0f, 1.5f, 1.5f), normalize(Vector(10, -8, -4)),
       normalize(Vector(0, 1, -2))},
  };
  for (const Case& c : cases) {
    KeloContext rc;
    rc.hitPoint = TracePoint(1.0, 2.0, 3.0);
    rc.normal = c.n;
    // A null instance, or one without the conversion, leaves the projection in world space.
    rc.instance = c.instance;
    // The map channel plays no part in triplanar mapping.
    const FlakeMappingFrame frame = flakeMappingFrame(rc, FlakeMappingFrame::triplanar, 1);
    expectNear(frame.uvw, c.uvw);
    expectNear(frame.normal, c.n);
    expectNear(frame.tangent, c.tangent);
    expectNear(frame.bitangent, c.bitangent);
  }
}

TEST(FlakeMappingFrame, TriplanarFootprintComesFromTheContextsDerivatives) {
  KeloContext rc;
  rc.normal = Vector(0, 0, 1);
  rc.dPdx = Vector(0.1f, 0.2f, 0.4f);
  rc.dPdy = Vector(-0.3f, 0.05f, 0.0f);
  expectNear(flakeMappingFrame(rc, FlakeMappingFrame::triplanar, 1).footprint, Vector(0.15f, 0.1f, 0.0f));
}

// A host shade context whose coordinates tell the channel they were asked for.
struct ChannelShadeContext : ShadeContext {
  // Channel 3 gives u 0.3, so the test can see which channel was passed on.
  Point3 UVW(int channel) override { return Point3(0.1f * float(channel), 0.2f, 0.3f); }
  Point3 DUVW(int channel) override { return Point3(0.01f * float(channel), 0.02f, 0.0f); }
};

TEST(FlakeMappingFrame, ExplicitChannelWithoutProviderHasAnAllZeroFrame) {
  ChannelShadeContext sc;
  KeloContext rc;
  rc.normal = Vector(0, 0, 1);
  rc.shadeContext = &sc;
  // No texture-coordinate provider is set, so only the coordinates and footprint come through, and
  // the basis stays zero.
  const FlakeMappingFrame frame = flakeMappingFrame(rc, FlakeMappingFrame::explicitUVW, 3);
  expectNear(frame.uvw, Vector(0.3f, 0.2f, 0.3f));
  expectNear(frame.footprint, Vector(0.03f, 0.02f, 0.0f));
  EXPECT_EQ(frame.tangent, Vector());
  EXPECT_EQ(frame.bitangent, Vector());
  EXPECT_EQ(frame.normal, Vector());
}

// A hit on a triangle in the plane y = 0 whose channel 2 is (z, x) / 4 (channel 1 missing), read through the
// renderer's host shade context and the hit's texture-coordinate provider.
TEST(FlakeMappingFrame, ExplicitChannelReadsTheHitsCoordinatesFootprintAndBasis) {
  TriangleMesh mesh;
  mesh.vertices = {Vector(0, 0, 0), Vector(4, 0, 0), Vector(0, 0, 4)};
  mesh.faces = {0, 1, 2};
  mesh.uvws.resize(3);
  mesh.uvws[2] = {Vector(0, 0, 0), Vector(0, 1, 0), Vector(1, 0, 0)};
  RayServer server;
  server.addMesh(mesh);
  server.build();
  RayRecord ray;
  ray.origin = TracePoint(1.0, 5.0, 1.0);
  ray.dir = Vector(0.0f, -1.0f, 0.0f);
  // The ray straight down from (1, 5, 1) hits the triangle at (1, 0, 1), where channel 2 is (1, 1)
  // / 4.
  ASSERT_EQ(server.intersect(ray), 1);
  KeloContext rc;
  rc.hasRayDerivs = 1;
  // Along dOdy z moves 0.4, so u = z / 4 moves 0.1. Along dOdx x moves 0.2, so v moves 0.05. These
  // match the footprint expected below.
  rc.dOdx = Vector(0.2f, 0.0f, 0.0f);
  rc.dOdy = Vector(0.0f, 0.0f, 0.4f);
  server.setIntersectionData(ray, rc);
  KeloShadeContext sc(rc, nullptr, 0);

  struct Case {
    int channel;
    Vector uvw, footprint, tangent, bitangent;
  };
  // Channel 2's u grows along z and its v along x, hence the tangent and bitangent. Channel 1 has
  // no coordinates on the mesh and comes back zero, while its normal is still expected to be the
  // hit's.
  const Case cases[] = {
      {2, Vector(0.25f, 0.25f, 0.0f), Vector(0.1f, 0.05f, 0.0f), Vector(0, 0, 1), Vector(1, 0, 0)},
      {1, Vector(), Vector(), Vector(), Vector()},
  };
  for (const Case& c : cases) {
    const FlakeMappingFrame frame = flakeMappingFrame(rc, FlakeMappingFrame::explicitUVW, c.channel);
    expectNear(frame.uvw, c.uvw);
    expectNear(frame.footprint, c.footprint);
    expectNear(frame.tangent, c.tangent);
    expectNear(frame.bitangent, c.bitangent);
    expectNear(frame.normal, rc.normal);
  }
}

}  // namespace
}  // namespace KUtils
