// Rays per second of the ray server against bare Embree on the same scene: the demo's meshes (a ground box and two
// spheres of 128 segments) and a sphere of a million triangles behind them, traced by camera rays and by
// scattered rays leaving the surfaces, on one thread and on every core. What the server adds over rtcIntersect1 is
// its own record, the trace context and the mapping of the hit back to the server's ids.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <kelocore.h>

#include <random>
#include <thread>
#include <vector>

#include "bench/bare_embree.h"
#include "host/simple_mesh_object.h"

namespace KUtils {
namespace {

TriangleMesh placed(const SimpleMeshObject& object, const Vector& at) {
  const Mesh& mesh = object.GetMesh();
  TriangleMesh out;
  for (const Point3& p : mesh.verts)
    out.vertices.push_back(Vector(p.x, p.y, p.z) + at);
  for (const Face& f : mesh.faces)
    out.faces.insert(out.faces.end(), {int(f.v[0]), int(f.v[1]), int(f.v[2])});
  return out;
}

// The scene, once for every benchmark: in the ray server and, from the same triangles, in a bare Embree scene.
struct Scene {
  std::vector<TriangleMesh> meshes;
  RayServer server;
  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene bare = nullptr;
  std::vector<RayRecord> cameraRays, scatteredRays;

  Scene() {
    meshes.push_back(placed(SimpleMeshObject::Box(24.0f, 24.0f, 1.0f), Vector(0.0f, 0.0f, -0.5f)));
    meshes.push_back(placed(SimpleMeshObject::Sphere(1.0f, 128), Vector(-1.15f, 0.0f, 1.0f)));
    meshes.push_back(placed(SimpleMeshObject::Sphere(1.0f, 128), Vector(1.15f, 0.0f, 1.0f)));
    meshes.push_back(placed(SimpleMeshObject::Sphere(1.6f, 1000), Vector(0.0f, 4.0f, 1.6f)));
    for (const TriangleMesh& mesh : meshes)
      server.addMesh(mesh);
    server.build();
    buildBare();
    makeRays();
  }
  ~Scene() {
    rtcReleaseScene(bare);
    rtcReleaseDevice(device);
  }

  void buildBare() { bare = newBareScene(device, meshes); }

  // The demo camera's rays over a 640 x 360 image, and from each of their hits a ray in a random direction off the
  // surface (as diffuse and shadow rays leave it), skipping the triangle it leaves.
  void makeRays() {
    const TracePoint eye(0.0, -7.6, 2.7);
    const Vector forward = normalize(Vector(0.0f, 7.6f, -1.9f));
    const Vector right = normalize(cross(forward, Vector(0.0f, 0.0f, 1.0f)));
    const Vector up = cross(right, forward);
    const float halfWidth = std::tan(0.39f), halfHeight = halfWidth * 360.0f / 640.0f;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int y = 0; y < 360; y += 2)
      for (int x = 0; x < 640; x += 2) {
        RayRecord ray;
        ray.origin = eye;
        ray.dir = normalize(forward + right * (halfWidth * (2.0f * x / 640.0f - 1.0f)) +
                            up * (halfHeight * (1.0f - 2.0f * y / 360.0f)));
        cameraRays.push_back(ray);
        RayRecord hit = ray;
        if (!server.intersect(hit))
          continue;
        KeloContext rc;
        server.setIntersectionData(hit, rc);
        Vector d(unit(random), unit(random), unit(random));
        if (dot(d, rc.geomNormal) < 0.0f)
          d = -d;
        RayRecord scattered;
        scattered.origin = pointAlong(rc.hitPoint, rc.geomNormal, 1e-4);
        scattered.dir = normalize(d);
        scattered.skipId = hit.hitId;
        scatteredRays.push_back(scattered);
      }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

const std::vector<RayRecord>& raysOf(const benchmark::State& state) {
  return state.range(0) == 0 ? scene().cameraRays : scene().scatteredRays;
}

void BM_RayServerIntersect(benchmark::State& state) {
  const std::vector<RayRecord>& rays = raysOf(state);
  const RayServer& server = scene().server;
  long long hits = 0;
  for (auto _ : state)
    for (const RayRecord& start : rays) {
      RayRecord ray = start;
      hits += server.intersect(ray);
    }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}

void BM_EmbreeIntersect1(benchmark::State& state) {
  const std::vector<RayRecord>& rays = raysOf(state);
  RTCScene bare = scene().bare;
  long long hits = 0;
  for (auto _ : state)
    for (const RayRecord& start : rays) {
      RTCIntersectContext context;
      rtcInitIntersectContext(&context);
      RTCRayHit rayhit;
      rayhit.ray.org_x = float(start.origin.x);
      rayhit.ray.org_y = float(start.origin.y);
      rayhit.ray.org_z = float(start.origin.z);
      rayhit.ray.dir_x = start.dir.x;
      rayhit.ray.dir_y = start.dir.y;
      rayhit.ray.dir_z = start.dir.z;
      rayhit.ray.tnear = 0.0f;
      rayhit.ray.tfar = 1e18f;
      rayhit.ray.time = 0.0f;
      rayhit.ray.mask = ~0u;
      rayhit.ray.id = 0;
      rayhit.ray.flags = 0;
      rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
      rtcIntersect1(bare, &context, &rayhit);
      hits += rayhit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}

// Argument 0: camera rays; 1: scattered rays.
void rayArguments(benchmark::internal::Benchmark* b) {
  b->ArgName("scattered")->Arg(0)->Arg(1)->UseRealTime()->Threads(1)->Threads(
      int(std::max(1u, std::thread::hardware_concurrency())));
}

BENCHMARK(BM_RayServerIntersect)->Apply(rayArguments);
BENCHMARK(BM_EmbreeIntersect1)->Apply(rayArguments);

}  // namespace
}  // namespace KUtils
