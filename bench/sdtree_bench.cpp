// The texture-space face tree against Embree on the same triangles: a texture layout of n small triangles with
// distinct texture coordinates (a jittered grid of cells over [0, 1024]^2, each cell two triangles, some mirrored at
// z = -1.28), built on one thread and on every core, and traced by the bake's +z rays on one thread and on eight.
// Embree is the yardstick only. Last, the bake material's Shade per sample on a target of 80000 faces.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <host/simple_mesh_object.h>

#include "vectordispl/class_descs.h"
#include "vectordispl/kelo_vector_displ_bake.h"
#include "vectordispl/param_ids.h"
#include "vectordispl/test_shading_point.h"
#include "vectordispl/tex_face_tree.h"

namespace KUtils {
namespace {

// Per triangle, nine floats in vertices (x, y, z of three corners in turn); every triangle of a
// cell shares that cell's z.
struct Layout {
  std::vector<float> vertices;  // three per corner, three corners per triangle
  // Ray starts as (x, y), each drawn uniformly over [0, 1024]^2, independent of where the
  // triangles lie.
  std::vector<std::pair<float, float>> rayOrigins;
};

// n triangles (rounded up to whole cells) and 4096 ray origins over them.
const Layout& layout(int n) {
  // One layout per n, made on first request and kept for the run, so repeated benchmarks with the
  // same n share identical triangles; unique_ptr keeps each Layout at a fixed address as the map
  // grows, so returned references stay valid.
  static std::map<int, std::unique_ptr<Layout>> made;
  std::unique_ptr<Layout>& slot = made[n];
  if (slot) return *slot;
  slot = std::make_unique<Layout>();
  // Cells per side, enough for n / 2 cells: n = 1000 gives ceil(sqrt(500)) = 23, so 23 x 23 cells
  // of 1024 / 23 ≈ 44.5 units, and the loops stop after 500 cells once 1000 triangles are in; an
  // odd n ends one triangle over.
  const int cells = int(std::ceil(std::sqrt(n / 2.0)));
  const float size = 1024.0f / float(cells);
  std::mt19937 rng(5);
  // Each corner moves inward by under a fifth of the cell, so a cell's quad stays inside its cell
  // and no two cells' triangles overlap in x and y.
  std::uniform_real_distribution<float> jitter(0.0f, 0.2f * size), anywhere(0.0f, 1024.0f);
  for (int i = 0; i < cells && int(slot->vertices.size()) / 9 < n; ++i)
    for (int j = 0; j < cells && int(slot->vertices.size()) / 9 < n; ++j) {
      const float x = float(i) * size, y = float(j) * size;
      // Cells whose i + j is a multiple of 7 (for example (3, 4)) sit at z = -1.28, the rest at 0,
      // so rays meet faces at two depths.
      const float z = (i + j) % 7 == 0 ? -1.28f : 0.0f;
      const float corners[4][2] = {{x + jitter(rng), y + jitter(rng)},
                                   {x + size - jitter(rng), y + jitter(rng)},
                                   {x + size - jitter(rng), y + size - jitter(rng)},
                                   {x + jitter(rng), y + size - jitter(rng)}};
      // The quad is split along its 0-2 diagonal; both halves keep the corner order 0, 1, 2, 3,
      // which runs counter-clockwise in x and y.
      const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const auto& tri : triangles)
        for (int k : tri) slot->vertices.insert(slot->vertices.end(), {corners[k][0], corners[k][1], z});
    }
  // Drawn after all triangles from the same generator, so the origins differ between values of n.
  for (int r = 0; r < 4096; ++r) slot->rayOrigins.push_back({anywhere(rng), anywhere(rng)});
  return *slot;
}

// Turns each nine-float triangle into a face stored as a corner and two edges, with faceIndex its
// position in the layout.
void fill(TexFaceTree& tree, const Layout& l) {
  for (size_t at = 0; at < l.vertices.size(); at += 9) {
    TexFace& f = *tree.newFace();
    for (int a = 0; a < 3; ++a) {
      f.p0[a] = l.vertices[at + a];
      f.e1[a] = l.vertices[at + 3 + a] - f.p0[a];
      f.e2[a] = l.vertices[at + 6 + a] - f.p0[a];
    }
    // Unnormalized cross product e1 x e2 in double; for these counter-clockwise flat triangles it
    // points along +z with length twice the area.
    f.n[0] = double(f.e1[1]) * f.e2[2] - double(f.e1[2]) * f.e2[1];
    f.n[1] = double(f.e1[2]) * f.e2[0] - double(f.e1[0]) * f.e2[2];
    f.n[2] = double(f.e1[0]) * f.e2[1] - double(f.e1[1]) * f.e2[0];
    f.faceIndex = int(at / 9);
  }
}

// Each corner is its own vertex with no sharing, and the index buffer just counts 0, 1, 2, ...;
// the caller owns and releases the returned scene.
RTCScene embreeScene(RTCDevice device, const Layout& l) {
  RTCScene scene = rtcNewScene(device);
  RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  const size_t corners = l.vertices.size() / 3;
  auto* v = static_cast<float*>(
      rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), corners));
  auto* f = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                           3 * sizeof(unsigned), corners / 3));
  std::copy(l.vertices.begin(), l.vertices.end(), v);
  for (size_t i = 0; i < corners; ++i) f[i] = unsigned(i);
  rtcCommitGeometry(geometry);
  rtcAttachGeometry(scene, geometry);
  // The scene holds its own reference after attaching, so this handle is dropped here.
  rtcReleaseGeometry(geometry);
  rtcCommitScene(scene);
  return scene;
}

// CPU time summed over all of the process's threads, read through the POSIX clock.
double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Builds: ours on one thread and on every core, Embree's on one thread.
void BM_TreeBuild(benchmark::State& state) {
  // range(0) is the triangle count, range(1) nonzero for the threaded build; the faces are filled
  // once and the same tree rebuilt each iteration.
  const Layout& l = layout(int(state.range(0)));
  const bool threaded = state.range(1) != 0;
  TexFaceTree tree;
  fill(tree, l);
  ThreadManager manager;
  // The process's processor time against the wall time tells how many cores the build kept busy.
  const double cpuBefore = processSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (auto _ : state) tree.buildTree(nullptr, threaded ? &manager : nullptr);
  // Over all iterations, e.g. 8 s of CPU in 2 s of wall time reads as 4 cores.
  state.counters["cores"] = (processSeconds() - cpuBefore) /
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double faces = double(l.vertices.size() / 9);
  state.counters["triangles/s"] = benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(tree.getMemUsage());
  state.counters["bytes/triangle"] = double(tree.getMemUsage()) / faces;
  const TexFaceTree::Statistics statistics = tree.statistics();
  // max(1, ...) keeps a tree with no leaves from dividing by zero.
  state.counters["faces/leaf"] = double(statistics.leafFaceCount) / std::max(1, statistics.leafCount);
  state.counters["depth"] = statistics.maxDepth;
}
// Six runs: each of three sizes, single-threaded and threaded.
BENCHMARK(BM_TreeBuild)->ArgsProduct({{1000, 100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmbreeBuild(benchmark::State& state) {
  const Layout& l = layout(int(state.range(0)));
  // The config string keeps Embree's build to one thread, matching the unthreaded tree build.
  RTCDevice device = rtcNewDevice("threads=1");
  // Each iteration includes allocating and copying the buffers, not only Embree's build.
  for (auto _ : state) rtcReleaseScene(embreeScene(device, l));
  state.counters["triangles/s"] =
      benchmark::Counter(double(l.vertices.size() / 9), benchmark::Counter::kIsIterationInvariantRate);
  rtcReleaseDevice(device);
}
BENCHMARK(BM_EmbreeBuild)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bake's ray: +z from below the layout, over 409.6.
double traceTree(const TexFaceTree& tree, float x, float y) {
  TexFaceTree::Hit hit;
  // The ray starts at z = -102.4 and reaches z = 307.2; a face at z = 0 is hit at t = 102.4, one
  // at z = -1.28 at t = 101.12.
  hit.t = 409.6;
  TexFaceTree::Ray ray{};
  ray.origin[0] = x;
  ray.origin[1] = y;
  ray.origin[2] = -102.4f;
  ray.direction[2] = 1.0f;
  // Very large values stand in for the reciprocals of the zero x and y components.
  ray.invDirection[0] = ray.invDirection[1] = 1e18;
  ray.invDirection[2] = 1.0;
  ray.tmax = ray.maxDistance = 409.6;
  ray.hit = &hit;
  return tree.intersectRay(ray) ? hit.t : -1.0;
}

float traceEmbree(RTCScene scene, float x, float y) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  // Value-initialized, so dir_x, dir_y, tnear, time and flags are zero.
  RTCRayHit rh{};
  rh.ray.org_x = x;
  rh.ray.org_y = y;
  rh.ray.org_z = -102.4f;
  rh.ray.dir_z = 1.0f;
  rh.ray.tfar = 409.6f;
  rh.ray.mask = 0xFFFFFFFFu;
  rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rtcIntersect1(scene, &context, &rh);
  // Embree shortens tfar to the hit distance, so it serves as t; -1 marks a miss as traceTree
  // does.
  return rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1.0f : rh.ray.tfar;
}

// One million faces, traced with ray origins in turn; the threads share the structure.
const TexFaceTree& sharedTree() {
  // Built on first use, with a threaded build, and kept for the rest of the process;
  // function-local static initialization runs once even when several benchmark threads arrive
  // together.
  static TexFaceTree* tree = [] {
    auto* made = new TexFaceTree;
    fill(*made, layout(1000000));
    ThreadManager manager;
    made->buildTree(nullptr, &manager);
    return made;
  }();
  return *tree;
}

RTCScene sharedEmbree() {
  static RTCScene scene = embreeScene(rtcNewDevice(nullptr), layout(1000000));
  return scene;
}

void BM_TreeRays(benchmark::State& state) {
  const TexFaceTree& tree = sharedTree();
  const auto& origins = layout(1000000).rayOrigins;
  // Threads start 97 origins apart, so with eight threads they trace different rays rather than
  // the same sequence in step.
  size_t i = size_t(state.thread_index()) * 97;
  for (auto _ : state) {
    const auto& [x, y] = origins[i++ % origins.size()];
    benchmark::DoNotOptimize(traceTree(tree, x, y));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TreeRays)->Threads(1)->Threads(8)->UseRealTime();

void BM_EmbreeRays(benchmark::State& state) {
  RTCScene scene = sharedEmbree();
  const auto& origins = layout(1000000).rayOrigins;
  size_t i = size_t(state.thread_index()) * 97;
  for (auto _ : state) {
    const auto& [x, y] = origins[i++ % origins.size()];
    benchmark::DoNotOptimize(traceEmbree(scene, x, y));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmbreeRays)->Threads(1)->Threads(8)->UseRealTime();

// A grid of 200 x 200 cells over the unit square of texture space, raised by a bump.
Mesh bumpyGrid() {
  // 201 x 201 vertices and 200 x 200 x 2 = 80000 faces.
  constexpr int cells = 200;
  Mesh mesh;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float u = float(i) / cells, v = float(j) / cells;
      mesh.verts.push_back(Point3(u, v, 0.1f * std::sin(6.0f * u) * std::cos(5.0f * v)));
      mesh.tVerts.push_back(UVVert(u, v, 0.0f));
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      // Corners of cell (i, j): a, the next vertex b, and c and d one row up; cell (0, 0) gives a
      // = 0, b = 1, c = 202, d = 201.
      const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 2, d = a + cells + 1;
      Face f;
      f.setVerts(a, b, c);
      mesh.faces.push_back(f);
      f.setVerts(a, c, d);
      mesh.faces.push_back(f);
    }
  // The texture vertices run parallel to the geometry vertices, so each texture face reuses its
  // face's indices.
  mesh.setMapSupport(1);
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const DWORD* v = mesh.faces[f].v;
    mesh.tvFace[f].setTVerts(int(v[0]), int(v[1]), int(v[2]));
  }
  return mesh;
}

void BM_BakeShade(benchmark::State& state) {
  SimpleMeshObject object(bumpyGrid());
  INode node;
  node.SetObjectRef(&object);
  // The bake is made through its class descriptor, pointed at the grid, and updated at time 0
  // before any Shade call.
  auto* bake = static_cast<KeloVectorDisplBake*>(vectorDisplBakeClassDesc.Create(FALSE));
  bake->GetParamBlock(0)->SetValue(pb_target_geometry, 0, &node);
  Interval valid = FOREVER;
  bake->Update(0, valid);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  ShadingPoint point;
  for (auto _ : state) {
    const float u = unit(rng), v = unit(rng);
    // The texture coordinate and the hit point are set to the same random (u, v) for each sample.
    point.uvw.uvw = Vector(u, v, 0.0f);
    point.rc.hitPoint = TracePoint(u, v, 0.0);
    bake->Shade(point.sc);
    benchmark::DoNotOptimize(point.sc.out.c);
  }
  state.SetItemsProcessed(state.iterations());
  bake->DeleteThis();
}
BENCHMARK(BM_BakeShade);

}  // namespace
}  // namespace KUtils
