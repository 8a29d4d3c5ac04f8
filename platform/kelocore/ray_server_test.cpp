#include <kelocore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace KUtils {
namespace {

// A grid of small triangles over the unit square at z = 0, with random heights.
TriangleMesh randomTerrain(int n, std::mt19937& random) {
  std::uniform_real_distribution<float> height(-0.2f, 0.2f);
  TriangleMesh mesh;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      mesh.vertices.emplace_back(float(x) / n, float(y) / n, height(random));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      mesh.faces.insert(mesh.faces.end(), {a, b, d, a, d, c});
    }
  return mesh;
}

// The same nearest hit as testing every triangle by brute force.
TEST(RayServer, HierarchyFindsTheSameNearestHitAsBruteForce) {
  std::mt19937 random(5);
  const TriangleMesh mesh = randomTerrain(24, random);
  RayServer server;
  server.addMesh(mesh);
  server.build();
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int hits = 0;
  for (int i = 0; i < 500; ++i) {
    RayRecord ray;
    ray.origin = TracePoint(unit(random), unit(random), 2.0);
    ray.dir = normalize(Vector(0.3f * (unit(random) - 0.5f), 0.3f * (unit(random) - 0.5f), -1.0f));
    ray.tHit = ray.tMax;
    server.intersect(ray);
    // Brute force: one server per triangle.
    double best = 1e18;
    int bestId = -1;
    for (size_t f = 0; f < mesh.faces.size(); f += 3) {
      TriangleMesh one;
      one.vertices = {mesh.vertices[size_t(mesh.faces[f])], mesh.vertices[size_t(mesh.faces[f + 1])],
                      mesh.vertices[size_t(mesh.faces[f + 2])]};
      one.faces = {0, 1, 2};
      RayServer single;
      single.addMesh(one);
      single.build();
      RayRecord r2 = ray;
      r2.tHit = r2.tMax;
      r2.hitId = -1;
      if (single.intersect(r2) && r2.tHit < best) {
        best = r2.tHit;
        bestId = int(f / 3);
      }
    }
    EXPECT_EQ(ray.hitId, bestId);
    if (bestId >= 0) {
      ++hits;
      EXPECT_NEAR(ray.tHit, best, 1e-9);
    }
  }
  EXPECT_GT(hits, 300);
}

// An analytic sphere registered beside the meshes.
struct UnitSphere : GenericPrimitive {
  int intersect(RayRecord& ray) const override {
    const double ox = ray.origin.x, oy = ray.origin.y, oz = ray.origin.z;
    const double b = ox * ray.dir.x + oy * ray.dir.y + oz * ray.dir.z;
    const double c = ox * ox + oy * oy + oz * oz - 1.0;
    const double disc = b * b - c;
    if (disc < 0.0)
      return 0;
    const double t = -b - std::sqrt(disc);
    if (t < ray.tMin || t >= ray.tHit)
      return 0;
    ray.tHit = t;
    return 1;
  }
  void setIntersectionData(const RayRecord& ray, KeloContext& rc) const override {
    rc.normal = rc.geomNormal = pointAlong(ray.origin, ray.dir, ray.tHit).toVector();
  }
};

TEST(RayServer, RegisteredPrimitivesAreHitAndFillTheirHitData) {
  RayServer server;
  UnitSphere sphere;
  const int id = server.newPrimitiveId();
  server.registerPrimitive(&sphere, id);
  server.build();
  RayRecord ray;
  ray.origin = TracePoint(0.0, 0.0, 5.0);
  ray.dir = Vector(0.0f, 0.0f, -1.0f);
  ASSERT_EQ(server.intersect(ray), 1);
  EXPECT_EQ(ray.hitId, id);
  EXPECT_DOUBLE_EQ(ray.tHit, 4.0);
  KeloContext rc;
  server.setIntersectionData(ray, rc);
  EXPECT_EQ(rc.normal, Vector(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(rc.hitSide, 0);
  // The primitive a ray starts from is skipped.
  RayRecord skipped = ray;
  skipped.hitId = -1;
  skipped.tHit = skipped.tMax;
  skipped.skipId = id;
  EXPECT_EQ(server.intersect(skipped), 0);
  RayRecord shadow;
  shadow.origin = TracePoint(0.0, 0.0, 5.0);
  shadow.dir = Vector(0.0f, 0.0f, -1.0f);
  shadow.tMax = shadow.tHit = 3.0;
  EXPECT_EQ(server.occluded(shadow), 0);
  shadow.tMax = shadow.tHit = 4.5;
  EXPECT_EQ(server.occluded(shadow), 1);
}

// An instance object for the meshes' hits.
struct Instance : InterfaceSource {
  void* getInterface(int) override { return nullptr; }
};

// The square [0, 2] x [0, 2] at z = 0 with channel 1 = (x, y) / 2, channel 2 mirrored (u from y, v from x) and
// channel 3 missing; hit at (0.5, 1.5) from above, with a pixel spanning (0.1, 0, 0) and (0, 0.2, 0).
TEST(RayServer, TriangleHitsAnswerTheirTextureCoordinatesByChannel) {
  TriangleMesh mesh;
  mesh.vertices = {Vector(0, 0, 0), Vector(2, 0, 0), Vector(2, 2, 0), Vector(0, 2, 0)};
  mesh.faces = {0, 1, 2, 0, 2, 3};
  mesh.uvws.resize(3);
  for (const Vector& p : mesh.vertices) {
    mesh.uvws[1].push_back(p * 0.5f);
    mesh.uvws[2].push_back(Vector(p.y, p.x, 0.0f));
  }
  Instance instance;
  mesh.instance = &instance;
  RayServer server;
  server.addMesh(mesh);
  server.build();
  RayRecord ray;
  ray.origin = TracePoint(0.5, 1.5, 1.0);
  ray.dir = Vector(0.0f, 0.0f, -1.0f);
  ASSERT_EQ(server.intersect(ray), 1);
  KeloContext rc;
  rc.hasRayDerivs = 1;
  rc.dOdx = Vector(0.1f, 0.0f, 0.0f);
  rc.dOdy = Vector(0.0f, 0.2f, 0.0f);
  server.setIntersectionData(ray, rc);
  ASSERT_EQ(rc.uvwProvider, &server);
  EXPECT_EQ(rc.instance, &instance);

  struct Case {
    int channel;
    Vector uvw, duvw, u, v;
  };
  const Case cases[] = {
      {1, Vector(0.25f, 0.75f, 0.0f), Vector(0.05f, 0.1f, 0.0f), Vector(2, 0, 0), Vector(0, 2, 0)},
      {2, Vector(1.5f, 0.5f, 0.0f), Vector(0.2f, 0.1f, 0.0f), Vector(0, 1, 0), Vector(1, 0, 0)},
      {3, Vector(), Vector(), Vector(), Vector()},
      {-1, Vector(), Vector(), Vector(), Vector()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const Vector uvw = rc.uvwProvider->getUVW(rc, c.channel), duvw = rc.uvwProvider->getDUVW(rc, c.channel);
    Vector bases[3];
    rc.uvwProvider->getUVWBases(rc, c.channel, bases);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(uvw[a], c.uvw[a], 1e-5f);
      EXPECT_NEAR(duvw[a], c.duvw[a], 1e-5f);
      EXPECT_NEAR(bases[0][a], c.u[a], 1e-5f);
      EXPECT_NEAR(bases[1][a], c.v[a], 1e-5f);
    }
    EXPECT_EQ(bases[2], rc.normal);
  }
  EXPECT_EQ(rc.uvw, rc.uvwProvider->getUVW(rc, 1));
  // Without ray differentials there is no footprint.
  rc.hasRayDerivs = 0;
  server.setIntersectionData(ray, rc);
  EXPECT_EQ(rc.uvwProvider->getDUVW(rc, 1), Vector());
}

TEST(RayServer, AnalyticHitsHaveNoTextureCoordinateProviderOrInstance) {
  RayServer server;
  TriangleMesh mesh;
  Instance instance;
  mesh.vertices = {Vector(-4, -4, -3), Vector(4, -4, -3), Vector(0, 4, -3)};
  mesh.faces = {0, 1, 2};
  mesh.instance = &instance;
  server.addMesh(mesh);
  UnitSphere sphere;
  server.registerPrimitive(&sphere, server.newPrimitiveId());
  server.build();
  KeloContext rc;
  // The triangle's hit first, so that the sphere's must clear what it left.
  for (const double x : {1.5, 0.0}) {
    RayRecord ray;
    ray.origin = TracePoint(x, 0.0, 5.0);
    ray.dir = Vector(0.0f, 0.0f, -1.0f);
    ASSERT_EQ(server.intersect(ray), 1);
    server.setIntersectionData(ray, rc);
  }
  EXPECT_EQ(rc.primitive, &sphere);
  EXPECT_EQ(rc.uvwProvider, nullptr);
  EXPECT_EQ(rc.instance, nullptr);
}

}  // namespace
}  // namespace KUtils
