// Infinite plane: a single-ray intersect; the hit data of 64 lanes as one packet against 64 single calls; and the
// analytic plane against the same plane as two large triangles in the ray server, in rays per second.
#include <benchmark/benchmark.h>
#include <kelocore.h>

#include <memory>
#include <random>
#include <vector>

#include "host/scene_file.h"
#include "plane/infinite_plane.h"
#include "plane/infinite_plane_instance.h"

namespace {

using namespace KUtils;

// Rays from above the ground plane towards random points on it (one in eight aims above the horizon and misses).
std::vector<RayRecord> groundRays(int count) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> spread(-500.0f, 500.0f);
  std::vector<RayRecord> rays(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Vector o(spread(random) * 0.01f, spread(random) * 0.01f, 2.0f);
    const Vector target(spread(random), spread(random), i % 8 == 0 ? 10.0f : 0.0f);
    rays[size_t(i)].origin = TracePoint(o);
    rays[size_t(i)].dir = normalize(target - o);
  }
  return rays;
}

// A plane object on a rotated, moved node, registered with a core for frame 0.
struct PlaneFixture {
  KeloCore core;
  INode node;
  std::unique_ptr<InfinitePlane, DeleteThisDeleter> object{new InfinitePlane()};
  std::unique_ptr<InfinitePlaneInstance> instance;

  PlaneFixture() {
    node.SetNodeTM(0, Matrix3(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3(3, 4, 0)));
    node.SetObjectRef(object.get());
    instance = std::make_unique<InfinitePlaneInstance>(object.get(), &node, &core, 0);
    instance->frameBegin(0, &core);
    instance->compileGeometry(&core);
    core.getRayServer().build();
  }
};

void BM_PlaneIntersect(benchmark::State& state) {
  PlaneFixture f;
  const std::vector<RayRecord> rays = groundRays(1024);
  const PlanePrimitive& plane = f.instance->primitive();
  size_t i = 0;
  for (auto _ : state) {
    RayRecord ray = rays[i++ & 1023];
    benchmark::DoNotOptimize(plane.intersect(ray));
    benchmark::DoNotOptimize(ray.tHit);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlaneIntersect);

// 64 rays that hit the plane, as records and as a packet.
struct HitFixture : PlaneFixture {
  std::vector<RayRecord> records;
  RayPacket packet;
  PacketLane lanes[packetLanes];

  HitFixture() {
    std::vector<RayRecord> rays = groundRays(packetLanes * 2);
    for (RayRecord& ray : rays)
      if (int(records.size()) < packetLanes && core.getRayServer().intersect(ray))
        records.push_back(ray);
    packet.count = packetLanes;
    for (int lane = 0; lane < packetLanes; ++lane) {
      const RayRecord& ray = records[size_t(lane)];
      packet.setRay(lane, ray.origin.toVector(), ray.dir, 0.0f, 1e30f);
      packet.tHit[lane] = float(ray.tHit);
      packet.hitPrimitive[lane] = ray.hitPrimitive;
      packet.hitId[lane] = ray.hitId;
      lanes[lane] = PacketLane(lane);
    }
  }
};

void BM_HitDataSingle64(benchmark::State& state) {
  HitFixture f;
  const GenericPrimitive& plane = f.instance->primitive();
  HitRecord hit;
  for (auto _ : state) {
    for (const RayRecord& ray : f.records) {
      plane.setIntersectionData(ray, hit);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * packetLanes);
}
BENCHMARK(BM_HitDataSingle64);

void BM_HitDataPacket64(benchmark::State& state) {
  HitFixture f;
  const GenericPrimitive& plane = f.instance->primitive();
  auto hits = std::make_unique<HitPacket>();
  for (auto _ : state) {
    plane.setIntersectionDataPacket(f.packet, *hits, f.lanes, packetLanes);
    benchmark::DoNotOptimize(hits.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * packetLanes);
}
BENCHMARK(BM_HitDataPacket64);

// Nearest hits through the ray server: the analytic plane, or the plane as two triangles 1e6 units across.
void BM_TraceAnalyticPlane(benchmark::State& state) {
  PlaneFixture f;
  const std::vector<RayRecord> rays = groundRays(1024);
  size_t i = 0;
  for (auto _ : state) {
    RayRecord ray = rays[i++ & 1023];
    benchmark::DoNotOptimize(f.core.getRayServer().intersect(ray));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TraceAnalyticPlane);

void BM_TraceTrianglePlane(benchmark::State& state) {
  RayServer server;
  TriangleMesh mesh;
  const float r = 1e6f;
  mesh.vertices = {Vector(-r, -r, 0), Vector(r, -r, 0), Vector(r, r, 0), Vector(-r, r, 0)};
  mesh.faces = {0, 1, 2, 0, 2, 3};
  server.addMesh(mesh);
  server.build();
  const std::vector<RayRecord> rays = groundRays(1024);
  size_t i = 0;
  for (auto _ : state) {
    RayRecord ray = rays[i++ & 1023];
    benchmark::DoNotOptimize(server.intersect(ray));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TraceTrianglePlane);

}  // namespace
