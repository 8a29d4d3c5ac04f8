#include <kelocore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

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

// A ray going down from the origin.
RayRecord rayDown(const TracePoint& origin) {
  RayRecord ray;
  ray.origin = origin;
  ray.dir = Vector(0.0f, 0.0f, -1.0f);
  return ray;
}

// The nearest hit of a ray on one triangle in double precision (Moeller-Trumbore); negative when it misses.
double hitDistance(const TriangleMesh& mesh, size_t face, const RayRecord& ray) {
  const Vector& p0 = mesh.vertices[size_t(mesh.faces[face])];
  const Vector e1 = mesh.vertices[size_t(mesh.faces[face + 1])] - p0;
  const Vector e2 = mesh.vertices[size_t(mesh.faces[face + 2])] - p0;
  const double d[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
  const double p[3] = {d[1] * e2.z - d[2] * e2.y, d[2] * e2.x - d[0] * e2.z, d[0] * e2.y - d[1] * e2.x};
  const double det = e1.x * p[0] + e1.y * p[1] + e1.z * p[2];
  if (std::fabs(det) < 1e-20)
    return -1.0;
  const double s[3] = {ray.origin.x - p0.x, ray.origin.y - p0.y, ray.origin.z - p0.z};
  const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
  const double q[3] = {s[1] * e1.z - s[2] * e1.y, s[2] * e1.x - s[0] * e1.z, s[0] * e1.y - s[1] * e1.x};
  const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
  if (u < 0.0 || v < 0.0 || u + v > 1.0)
    return -1.0;
  return (e2.x * q[0] + e2.y * q[1] + e2.z * q[2]) / det;
}

// The same nearest hit as testing every triangle by brute force; a shadow ray finds a hit exactly where there is one.
TEST(RayServer, FindsTheSameNearestHitAsBruteForce) {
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
    RayRecord shadow = ray;
    server.intersect(ray);
    double best = 1e18;
    int bestId = -1;
    for (size_t f = 0; f < mesh.faces.size(); f += 3) {
      const double t = hitDistance(mesh, f, ray);
      if (t >= 0.0 && t < best) {
        best = t;
        bestId = int(f / 3);
      }
    }
    EXPECT_EQ(ray.hitId, bestId);
    shadow.tMax = shadow.tHit = bestId >= 0 ? best * 1.001 : 1e18;
    EXPECT_EQ(server.occluded(shadow), bestId >= 0 ? 1 : 0);
    if (bestId >= 0) {
      ++hits;
      EXPECT_NEAR(ray.tHit, best, 1e-5 * best);
      EXPECT_NE(shadow.hitId, -1);
      EXPECT_LE(shadow.tHit, shadow.tMax);
    }
  }
  EXPECT_GT(hits, 300);
}

// A ray leaving a triangle passes it and hits the next surface along; a shadow ray skips it alike.
TEST(RayServer, TheSkippedTriangleIsNotHit) {
  TriangleMesh mesh;
  mesh.vertices = {Vector(-1, -1, 0), Vector(1, -1, 0), Vector(0, 1, 0),
                   Vector(-1, -1, -1), Vector(1, -1, -1), Vector(0, 1, -1)};
  mesh.faces = {0, 1, 2, 3, 4, 5};
  RayServer server;
  server.addMesh(mesh);
  server.build();
  RayRecord ray = rayDown(TracePoint(0.0, 0.0, 0.5));
  RayRecord shadow = ray;
  ASSERT_EQ(server.intersect(ray), 1);
  EXPECT_EQ(ray.hitId, 0);
  ray.skipId = 0;
  ray.hitId = -1;
  ray.tHit = ray.tMax;
  ASSERT_EQ(server.intersect(ray), 1);
  EXPECT_EQ(ray.hitId, 1);
  EXPECT_NEAR(ray.tHit, 1.5, 1e-6);
  shadow.skipId = 0;
  shadow.tMax = shadow.tHit = 1.0;
  EXPECT_EQ(server.occluded(shadow), 0);
  shadow.tMax = shadow.tHit = 2.0;
  ASSERT_EQ(server.occluded(shadow), 1);
  EXPECT_EQ(shadow.hitId, 1);
}

// An analytic sphere registered beside the meshes; with bounds or, as an infinite surface would, without.
struct UnitSphere : GenericPrimitive {
  bool bounded = false;
  int getBounds(Vector& lo, Vector& hi) const override {
    lo = Vector(-1.0f, -1.0f, -1.0f);
    hi = Vector(1.0f, 1.0f, 1.0f);
    return bounded ? 1 : 0;
  }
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
  void setIntersectionData(const RayRecord& ray, HitRecord& hit) const override {
    hit.normal = hit.geomNormal = pointAlong(ray.origin, ray.dir, ray.tHit).toVector();
  }
};

TEST(RayServer, RegisteredPrimitivesAreHitAndFillTheirHitData) {
  for (const bool bounded : {false, true}) {
    SCOPED_TRACE(bounded);
    RayServer server;
    UnitSphere sphere;
    sphere.bounded = bounded;
    const int id = server.newPrimitiveId();
    server.registerPrimitive(&sphere, nullptr, id);
    server.build();
    RayRecord ray = rayDown(TracePoint(0.0, 0.0, 5.0));
    ASSERT_EQ(server.intersect(ray), 1);
    EXPECT_EQ(ray.hitId, id);
    EXPECT_EQ(ray.hitPrimitive, &sphere);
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
    RayRecord shadow = rayDown(TracePoint(0.0, 0.0, 5.0));
    shadow.tMax = shadow.tHit = 3.0;
    EXPECT_EQ(server.occluded(shadow), 0);
    shadow.tMax = shadow.tHit = 4.5;
    ASSERT_EQ(server.occluded(shadow), 1);
    EXPECT_EQ(shadow.hitPrimitive, &sphere);
    EXPECT_DOUBLE_EQ(shadow.tHit, 4.0);
    shadow.skipId = id;
    EXPECT_EQ(server.occluded(shadow), 0);
  }
}

// Triangles before and behind the sphere: one traversal finds whichever is nearer.
TEST(RayServer, TrianglesAndPrimitivesMeetInOneTraversal) {
  TriangleMesh mesh;
  mesh.vertices = {Vector(-4, -4, -3), Vector(4, -4, -3), Vector(0, 4, -3),
                   Vector(-4, -4, 3), Vector(4, -4, 3), Vector(0, 4, 3)};
  mesh.faces = {0, 1, 2, 3, 4, 5};
  RayServer server;
  server.addMesh(mesh);
  UnitSphere sphere;
  server.registerPrimitive(&sphere, nullptr, server.newPrimitiveId());
  server.build();
  struct Case {
    double z;  // the origin's height, rays going down
    double tMin;
    int hitId;
    double tHit;
  };
  const Case cases[] = {{5.0, 0.0, 1, 2.0}, {2.0, 0.0, sphere.primitiveId, 1.0}, {5.0, 2.5, sphere.primitiveId, 4.0},
                        {-2.0, 0.0, 0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    RayRecord ray = rayDown(TracePoint(0.0, 0.0, c.z));
    ray.tMin = c.tMin;
    ASSERT_EQ(server.intersect(ray), 1);
    EXPECT_EQ(ray.hitId, c.hitId);
    EXPECT_NEAR(ray.tHit, c.tHit, 1e-6);
    EXPECT_EQ(ray.hitPrimitive, c.hitId == sphere.primitiveId ? &sphere : nullptr);
  }
}

// Released primitives are traced no more, before or after the next build; the meshes stay.
TEST(RayServer, ReleasedPrimitivesAreGoneTheMeshesStay) {
  TriangleMesh mesh;
  mesh.vertices = {Vector(-4, -4, -3), Vector(4, -4, -3), Vector(0, 4, -3)};
  mesh.faces = {0, 1, 2};
  RayServer server;
  server.addMesh(mesh);
  UnitSphere sphere;
  server.registerPrimitive(&sphere, nullptr, server.newPrimitiveId());
  server.build();
  server.releasePrimitives();
  RayRecord ray = rayDown(TracePoint(0.0, 0.0, 5.0));
  EXPECT_EQ(server.intersect(ray), 0);
  server.build();
  ASSERT_EQ(server.intersect(ray), 1);
  EXPECT_EQ(ray.hitId, 0);
  EXPECT_EQ(ray.hitPrimitive, nullptr);
}

// A face with a vertex index out of range or a vertex that is not finite never reaches the tracer; the faces
// skipped are told in one line.
TEST(RayServer, BadFacesAreSkippedWithOneLineInTheLog) {
  const float nan = std::nanf("");
  TriangleMesh mesh;
  mesh.vertices = {Vector(-1, -1, 0), Vector(1, -1, 0), Vector(0, 1, 0), Vector(nan, 0, 0),
                   Vector(0, std::numeric_limits<float>::infinity(), 0)};
  mesh.faces = {0, 1, 7, 0, 1, 3, -1, 0, 1, 0, 1, 4, 0, 1, 2};
  KeloLog log;
  RayServer server;
  server.setLog(&log);
  server.addMesh(TriangleMesh());
  server.addMesh(mesh);
  server.build();
  EXPECT_EQ(server.triangleCount(), 1);
  EXPECT_EQ(server.skippedFaceCount(), 4);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("4 faces skipped"), std::string::npos);
  RayRecord ray = rayDown(TracePoint(0.0, 0.0, 1.0));
  ASSERT_EQ(server.intersect(ray), 1);
  EXPECT_EQ(ray.hitId, 0);
  // Clearing forgets the skipped faces with the rest.
  server.clear();
  server.build();
  EXPECT_EQ(server.skippedFaceCount(), 0);
  EXPECT_EQ(log.lines().size(), 1u);
}

// A ray that a plug-in's NaN or infinity made (origin, direction or extent), or one from beyond the tracer's range,
// is a miss, never the end of the process: alone, as a shadow ray, and among a packet's lanes, whose others hit.
TEST(RayServer, RaysThatAreNotFiniteMiss) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  TriangleMesh mesh;
  mesh.vertices = {Vector(-4, -4, 0), Vector(4, -4, 0), Vector(0, 4, 0)};
  mesh.faces = {0, 1, 2};
  RayServer server;
  server.addMesh(mesh);
  UnitSphere plane;  // without bounds: tested before the traversal
  server.registerPrimitive(&plane, nullptr, server.newPrimitiveId());
  server.build();
  const struct {
    const char* name;
    Vector origin, dir;
    double tMin, tMax;
  } cases[] = {
      {"origin NaN", Vector(0, 0, nan), Vector(0, 0, -1), 0.0, 1e18},
      {"origin infinite", Vector(inf, 0, 5), Vector(0, 0, -1), 0.0, 1e18},
      {"origin beyond the tracer's range", Vector(0, 0, 1e19f), Vector(0, 0, -1), 0.0, 1e18},
      {"direction NaN", Vector(0, 0, 5), Vector(nan, 0, -1), 0.0, 1e18},
      {"direction infinite", Vector(0, 0, 5), Vector(0, 0, -inf), 0.0, 1e18},
      {"start NaN", Vector(0, 0, 5), Vector(0, 0, -1), nan, 1e18},
      {"end NaN", Vector(0, 0, 5), Vector(0, 0, -1), 0.0, nan},
      {"end infinite", Vector(0, 0, 5), Vector(0, 0, -1), 0.0, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RayRecord ray;
    ray.origin = TracePoint(c.origin);
    ray.dir = c.dir;
    ray.tMin = c.tMin;
    ray.tMax = ray.tHit = c.tMax;
    RayRecord shadow = ray;
    EXPECT_EQ(server.intersect(ray), 0);
    EXPECT_EQ(ray.hitId, -1);
    EXPECT_EQ(server.occluded(shadow), 0);

    RayPacket rays;
    rays.count = 3;
    rays.setRay(0, Vector(0.5f, 0, 5), Vector(0, 0, -1), 0.0f, 1e18f);
    rays.setRay(1, c.origin, c.dir, float(c.tMin), float(c.tMax));
    rays.setRay(2, Vector(-0.5f, 0, 5), Vector(0, 0, -1), 0.0f, 1e18f);
    HitPacket hits;
    EXPECT_EQ(server.intersectPacket(rays, hits), 2);
    EXPECT_EQ(rays.hitId[1], -1);
    EXPECT_EQ(rays.hitPrimitive[0], &plane);
    EXPECT_EQ(rays.hitPrimitive[2], &plane);
  }
}

TEST(RayServer, ScenesWithoutFacesTraceNothing) {
  TriangleMesh noFaces;
  noFaces.vertices = {Vector(-1, -1, 0), Vector(1, -1, 0), Vector(0, 1, 0)};
  for (const bool withMesh : {false, true}) {
    RayServer server;
    if (withMesh)
      server.addMesh(noFaces);
    server.build();
    RayRecord ray = rayDown(TracePoint(0.0, 0.0, 1.0));
    EXPECT_EQ(server.intersect(ray), 0);
    EXPECT_EQ(server.occluded(ray), 0);
    EXPECT_EQ(ray.hitId, -1);
    EXPECT_EQ(ray.tHit, ray.tMax);
  }
  // Nor does a server never built.
  RayServer unbuilt;
  RayRecord ray;
  EXPECT_EQ(unbuilt.intersect(ray), 0);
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
  RayRecord ray = rayDown(TracePoint(0.5, 1.5, 1.0));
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
  server.registerPrimitive(&sphere, nullptr, server.newPrimitiveId());
  server.build();
  KeloContext rc;
  // The triangle's hit first, so that the sphere's must clear what it left.
  for (const double x : {1.5, 0.0}) {
    RayRecord ray = rayDown(TracePoint(x, 0.0, 5.0));
    ASSERT_EQ(server.intersect(ray), 1);
    server.setIntersectionData(ray, rc);
  }
  EXPECT_EQ(rc.primitive, &sphere);
  EXPECT_EQ(rc.uvwProvider, nullptr);
  EXPECT_EQ(rc.instance, nullptr);
}

}  // namespace
}  // namespace KUtils
