#include "plane/infinite_plane_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "host/scene_file.h"
#include "plane/infinite_plane.h"

namespace KUtils {
namespace {

// A plane object on a node, its render instance registered with the core's ray server for frame 0, seen by a
// camera (by default at the origin, looking along -Z) on a core with a log or without.
struct PlaneScene {
  KeloCore core;
  INode node;
  std::unique_ptr<InfinitePlane, DeleteThisDeleter> object{new InfinitePlane()};
  std::unique_ptr<InfinitePlaneInstance> instance;

  explicit PlaneScene(const Matrix3& tm, const SpaceTransform& camera = SpaceTransform(), bool withLog = true) {
    core.frameData().setCamera(camera);
    core.setLogAvailable(withLog);
    node.SetNodeTM(0, tm);
    node.SetObjectRef(object.get());
    instance = std::make_unique<InfinitePlaneInstance>(object.get(), &node, &core, 0);
    instance->frameBegin(0, &core);
    instance->compileGeometry(&core);
    core.getRayServer().build();
  }

  // The hit of the ray, its record and the context the server fills from it.
  bool trace(const TracePoint& origin, const Vector& dir, RayRecord& ray, HitRecord& hit, KeloContext& rc) {
    ray.origin = origin;
    ray.dir = dir;
    if (!core.getRayServer().intersect(ray))
      return false;
    ray.hitPrimitive->setIntersectionData(ray, hit);
    rc.rayDir = dir;
    core.getRayServer().setIntersectionData(ray, rc);
    return true;
  }
};

Matrix3 rotatedAndMoved() {
  // The object's X axis along world Y, its Y axis along world -X, moved to (10, 20, 30).
  return Matrix3(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3(10, 20, 30));
}

TEST(InfinitePlaneInstance, ScaleAlongZLengthensTheHitNormalButNotTheShadeNormal) {
  Matrix3 tm;
  tm.Scale(Point3(1, 1, 3));
  PlaneScene scene(tm);
  RayRecord ray;
  HitRecord hit;
  KeloContext rc;
  ASSERT_TRUE(scene.trace(TracePoint(1, 2, 5), Vector(0, 0, -1), ray, hit, rc));
  EXPECT_NEAR(ray.tHit, 5.0, 1e-9);
  EXPECT_NEAR(hit.normal.length(), 3.0f, 1e-6f);
  EXPECT_NEAR(hit.geomNormal.length(), 3.0f, 1e-6f);
  EXPECT_EQ(hit.shadeData->getNormal(), Vector(0, 0, 1));
  EXPECT_EQ(rc.normal, Vector(0, 0, 1));
  EXPECT_EQ(rc.geomNormal, Vector(0, 0, 1));
  EXPECT_EQ(rc.hitSide, 0);
  EXPECT_EQ(hit.faceIndex, 0);
  EXPECT_EQ(hit.shadeable, scene.instance->geometry()->getShadeable());
}

TEST(InfinitePlaneInstance, TextureCoordinatesAreObjectPositionsScaledDown) {
  PlaneScene scene(rotatedAndMoved());
  // 100 units along the object's X axis from its pivot: world (10, 120, 30).
  RayRecord ray;
  HitRecord hit;
  KeloContext rc;
  ASSERT_TRUE(scene.trace(TracePoint(10, 120, 50), Vector(0, 0, -1), ray, hit, rc));
  const Vector uvw = rc.uvw;
  EXPECT_NEAR(uvw.x, 1.0f, 1e-6f);
  EXPECT_NEAR(uvw.y, 0.0f, 1e-6f);
  EXPECT_NEAR(uvw.z, 0.0f, 1e-7f);
  EXPECT_EQ(rc.uvwProvider->getUVW(rc, 1), uvw);
  // Surface coordinates and frame: frameOrigin + u frameU + v frameV is the hit point.
  EXPECT_NEAR(hit.bary.y, 100.0f, 1e-4f);
  EXPECT_NEAR(hit.bary.z, 0.0f, 1e-4f);
  const Vector rebuilt = hit.frameOrigin + hit.bary.y * hit.frameU + hit.bary.z * hit.frameV;
  EXPECT_NEAR(rebuilt.y, 120.0f, 1e-4f);

  // The object shade instance converts both ways; the default one answers world values.
  auto* object = static_cast<ObjectShadeInstance*>(rc.instance->getInterface(ObjectShadeInstance::interfaceId));
  ASSERT_NE(object, nullptr);
  const Vector p = object->getHitPoint(rc);
  EXPECT_NEAR(p.x, 100.0f, 1e-4f);
  EXPECT_NEAR(p.y, 0.0f, 1e-4f);
  EXPECT_EQ(object->vectorToObject(rc, Vector(0, 1, 0)), Vector(1, 0, 0));
  const Vector back = object->pointToWorld(rc, p);
  EXPECT_NEAR(back.y, 120.0f, 1e-4f);
  auto* world = static_cast<DefaultKeloShadeInstance*>(rc.instance->getInterface(0xffff0001));
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->getHitPoint(rc), rc.hitPoint.toVector());
  EXPECT_EQ(rc.instance->getInterface(0x12345), nullptr);
}

TEST(InfinitePlaneInstance, ShadeDataBasesAndTheBackSide) {
  Matrix3 tm = rotatedAndMoved();
  tm.Scale(Point3(2, 2, 2));
  PlaneScene scene(tm);
  RayRecord ray;
  HitRecord hit;
  KeloContext rc;
  ASSERT_TRUE(scene.trace(TracePoint(0, 0, 10), Vector(0, 0, 1), ray, hit, rc)) << "hit from below";
  EXPECT_EQ(rc.hitSide, 1);
  Vector bases[3];
  hit.shadeData->getTextureBases(bases);
  EXPECT_EQ(bases[0], Vector(0, 1, 0));
  EXPECT_EQ(bases[1], Vector(-1, 0, 0));
  EXPECT_EQ(bases[2], Vector(0, 0, 1));
  rc.uvwProvider->getUVWBases(rc, 1, bases);
  EXPECT_EQ(bases[2], Vector(0, 0, -1)) << "the normal turned to the side hit";
  // Position differentials become texture differentials in object units, scaled down.
  rc.dPdx = Vector(0, 4, 0);
  rc.dPdy = Vector(-2, 0, 0);
  Vector derivs[2];
  hit.shadeData->getUVWDerivs(rc, derivs);
  EXPECT_NEAR(derivs[0].x, 0.02f, 1e-7f);
  EXPECT_NEAR(derivs[1].y, 0.01f, 1e-7f);
  auto* defaults = static_cast<DefaultKeloShadeData*>(hit.shadeData->findInterface(0xffff0002));
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->getRenderId(), 0);
}

TEST(InfinitePlaneInstance, PacketHitDataEqualsSingleRayHitData) {
  PlaneScene scene(rotatedAndMoved());
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  RayPacket rays;
  rays.count = packetLanes;
  for (int lane = 0; lane < packetLanes; ++lane) {
    const Vector o(coordinate(random), coordinate(random), 40.0f + coordinate(random) * 0.1f);
    const Vector target(coordinate(random), coordinate(random), lane % 7 == 0 ? 60.0f : 0.0f);  // some miss
    rays.setRay(lane, o, normalize(target - o), 0.0f, 1e30f);
  }
  HitPacket hits;
  const int hitCount = scene.core.getRayServer().intersectPacket(rays, hits);
  int compared = 0;
  for (int lane = 0; lane < packetLanes; ++lane) {
    RayRecord ray;
    ray.origin = TracePoint(rays.origin.get(lane));
    ray.dir = rays.dir.get(lane);
    ray.tMax = ray.tHit = 1e30;
    const int hit = scene.core.getRayServer().intersect(ray);
    ASSERT_EQ(hit, rays.hitId[lane] >= 0 ? 1 : 0) << lane;
    if (!hit)
      continue;
    ++compared;
    HitRecord single;
    ray.hitPrimitive->setIntersectionData(ray, single);
    EXPECT_EQ(hits.primitive[lane], single.primitive);
    EXPECT_EQ(hits.shadeable[lane], single.shadeable);
    EXPECT_EQ(hits.shadeInstance[lane], single.shadeInstance);
    EXPECT_EQ(hits.shadeData[lane], single.shadeData);
    EXPECT_EQ(hits.faceIndex[lane], single.faceIndex);
    EXPECT_EQ(hits.normal.get(lane), single.normal);
    EXPECT_EQ(hits.frameOrigin.get(lane), single.frameOrigin);
    EXPECT_EQ(hits.frameU.get(lane), single.frameU);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(hits.point.get(lane)[k], float(k == 0 ? single.point.x : k == 1 ? single.point.y : single.point.z),
                  1e-3f);
      EXPECT_NEAR(hits.bary.get(lane)[k], single.bary[k], 2e-3f);
    }
  }
  EXPECT_EQ(compared, hitCount);
  EXPECT_GT(compared, 40);
}

// Left out with a warning when the core has a log, silently when it has none.
TEST(InfinitePlaneInstance, ANodeScaledToNothingIsLeftOut) {
  Matrix3 tm;
  tm.Scale(Point3(1, 1, 0));
  for (bool withLog : {true, false}) {
    PlaneScene scene(tm, SpaceTransform(), withLog);
    RayRecord ray;
    ray.origin = TracePoint(0, 0, 5);
    ray.dir = Vector(0, 0, -1);
    EXPECT_EQ(scene.core.getRayServer().intersect(ray), 0) << withLog;
    scene.core.setLogAvailable(true);
    EXPECT_EQ(scene.core.getLog()->warnings().size(), withLog ? 1u : 0u);
  }
}

// The frame's transforms between object and camera space: the node's placement composed with the core's camera.
TEST(InfinitePlaneInstance, FrameBeginKeepsTheTransformsBetweenObjectAndCamera) {
  // A camera at (0, -10, 2) looking along world +Y, world Z up the image.
  const SpaceTransform camera(Vector(1, 0, 0), Vector(0, 0, 1), Vector(0, -1, 0), TracePoint(0, -10, 2));
  Matrix3 tm = rotatedAndMoved();
  tm.Scale(Point3(2, 2, 0.5f));
  PlaneScene scene(tm, camera);
  const RenderInstance& instance = *scene.instance;
  for (const Point3& p : {Point3(0, 0, 0), Point3(1, 2, 3), Point3(-40, 7, 0.5f)}) {
    const Point3 world = p * instance.objToWorld;
    const Vector seen = scene.core.getWorldToCamera().pointTransform(TracePoint(world.x, world.y, world.z)).toVector();
    const Point3 inCamera = p * instance.objToCam;
    const Point3 back = Point3(seen.x, seen.y, seen.z) * instance.camToObj;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(inCamera[k], seen[k], 1e-4f) << k;
      EXPECT_NEAR(back[k], p[k], 1e-4f) << k;
    }
  }
  // The pivot, at (10, 20, 30), is 10 to the right of the camera, 28 above it and 30 ahead (along -Z).
  const Point3 pivot = Point3(0, 0, 0) * instance.objToCam;
  EXPECT_NEAR(pivot.x, 10.0f, 1e-5f);
  EXPECT_NEAR(pivot.y, 28.0f, 1e-5f);
  EXPECT_NEAR(pivot.z, -30.0f, 1e-5f);
}

}  // namespace
}  // namespace KUtils
