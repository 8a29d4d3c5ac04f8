// Car paint costs: building the flake maps on 1 .. N threads, and shading points of both materials.
#include <benchmark/benchmark.h>

#include <memory>

#include <kelocore.h>
#include <kelorender.h>

#include "bench/eval_loop.h"
#include "carpaint/car_paint_bsdf.h"
#include "carpaint/flakes_bsdf.h"
#include "carpaint/flakes_map.h"
#include "carpaint/flakes_mtl.h"
#include "carpaint/kelo_car_paint_mtl.h"
#include "carpaint/limited_thread_manager.h"

namespace KUtils {
namespace {

// Arguments: map size, density in tenths, filtering, threads.
void flakeMapBuild(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  // A density10 of 5 gives 0.5, and one of 40 gives 4.0.
  const float density = static_cast<float>(state.range(1)) / 10.0f;
  const int filtering = static_cast<int>(state.range(2));
  const int threads = static_cast<int>(state.range(3));
  const FlakeDistribution distribution = makeFlakeDistribution(density);
  LimitedThreadManager manager(threads);
  FlakesMap map;
  for (auto _ : state) {
    // The same map is rebuilt each iteration through the limited manager; a failed init marks the
    // run as an error.
    if (!map.init(1.0f, distribution, &manager, size, filtering, 1))
      state.SkipWithError("no maps");
  }
  // Measured after the last build: bytes divided by 1,048,576.
  state.counters["build MiB"] = static_cast<double>(map.buildMemory()) / (1 << 20);
  // Items are texels: a 4096 map counts 16,777,216 per build.
  state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
}

// 2 sizes x 2 densities x 2 filterings x every thread count from 1 to the cores, which gives 64
// runs on 8 cores.
void flakeMapArguments(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(ThreadManager().numProcessors());
  b->ArgNames({"size", "density10", "filtering", "threads"});
  for (const int size : {1024, 4096})
    for (const int density : {5, 40})
      for (const int filtering : {FlakesMap::filteringSimple, FlakesMap::filteringDirectional})
        for (int threads = 1; threads <= cores; ++threads)
          b->Args({size, density, filtering, threads});
}
BENCHMARK(flakeMapBuild)->Apply(flakeMapArguments)->UseRealTime()->Unit(benchmark::kMillisecond);

// A material in a render of up to 8 threads, its flake maps built as at the first frame. Shading points: hits on a
// plane facing the camera at spread-out map coordinates.
template <class Material>
struct MaterialInRender {
  KeloCore core;
  // maxThreads is 8, the most threads any material benchmark asks for, so each thread_index names
  // one of the renderer's threads.
  KeloRenderer renderer{core, maxThreads};
  // Destroyed through DeleteThis instead of delete.
  std::unique_ptr<Material, void (*)(Material*)> material{new Material(), [](Material* m) { m->DeleteThis(); }};
  static constexpr int maxThreads = 8;

  // Set up once, at time 0, in the order update, render, frame; the destructor ends the render
  // before the material is deleted.
  MaterialInRender() {
    Interval valid = FOREVER;
    material->Update(0, valid);
    material->renderBegin(0, &renderer);
    material->frameBegin(0, &renderer);
  }
  ~MaterialInRender() { material->renderEnd(&renderer); }

  // Built on first use and shared by every thread and by both benchmarks of the same material.
  static MaterialInRender& instance() {
    static MaterialInRender rig;
    return rig;
  }
};

struct ShadingPointOn {
  KeloContext rc;
  // sc is built on rc before rc is filled in; the constructor then points rc back at sc.
  KeloShadeContext sc{rc, nullptr, 0};
  ShadingPointOn(KeloRenderer& renderer, int threadIndex) {
    rc.renderer = &renderer;
    rc.threadIndex = threadIndex;
    rc.normal = rc.geomNormal = rc.diffuseNormal = Vector(0.0f, 0.0f, 1.0f);
    // A downward ray onto the plane, whose normals all point along +z.
    rc.rayDir = normalize(Vector(0.3f, 0.1f, -1.0f));
    rc.shadeContext = &sc;
  }
  // The 1024 points repeat: i = 1000 moves to u 13.7, v 7.1, and i = 1024 goes back to the origin.
  void moveTo(int i) { rc.uvw = Vector(0.0137f * float(i & 1023), 0.0071f * float(i & 1023), 0.0f); }
};

// One shading point's BSDF: taken from the thread's pool, set up, given back.
template <class Material>
void materialAcquireSetupRelease(benchmark::State& state) {
  MaterialInRender<Material>& rig = MaterialInRender<Material>::instance();
  // Each thread shades with its own index, so it takes from and gives back to its own pool.
  ShadingPointOn point(rig.renderer, state.thread_index());
  int i = 0;
  for (auto _ : state) {
    point.moveTo(i++);
    BSDFSampler* bsdf = rig.material->acquireBSDF(point.rc, 0);
    benchmark::DoNotOptimize(bsdf);
    rig.material->releaseBSDF(point.rc, bsdf);
  }
}

// Null, or a BSDF of any other type, counts as covering no flake.
inline bool coversAFlake(BSDFSampler* bsdf) {
  if (!bsdf)
    return false;
  if (auto* flakes = dynamic_cast<FlakesBSDF*>(bsdf))
    return flakes->flakeCount > 0;
  if (auto* paint = dynamic_cast<CarPaintBSDF*>(bsdf))
    return paint->flakes.flakeCount > 0;
  return false;
}

// The BSDF's eval of one light direction at a point the flakes cover.
template <class Material>
void materialEval(benchmark::State& state) {
  MaterialInRender<Material>& rig = MaterialInRender<Material>::instance();
  ShadingPointOn point(rig.renderer, state.thread_index());
  BSDFSampler* bsdf = nullptr;
  // Tries at most the first 1024 points, gives back every BSDF without a flake, and keeps the
  // first one that has one.
  for (int i = 0; i < 1024 && !bsdf; ++i) {
    point.moveTo(i);
    bsdf = rig.material->acquireBSDF(point.rc, 0);
    if (!coversAFlake(bsdf)) {
      rig.material->releaseBSDF(point.rc, bsdf);
      bsdf = nullptr;
    }
  }
  if (!bsdf) {
    state.SkipWithError("no flake covers any point");
    // Returns before the timed loop; every BSDF tried has already been given back.
    return;
  }
  BRDFSampler* brdf = bsdf->getBRDF(BSDF_FRONT);
  evalLoop(state, *brdf, point.rc);
  rig.material->releaseBSDF(point.rc, bsdf);
}

BENCHMARK_TEMPLATE(materialAcquireSetupRelease, FlakesMtl)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(materialEval, FlakesMtl)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(materialAcquireSetupRelease, KeloCarPaintMtl)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(materialEval, KeloCarPaintMtl)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
}  // namespace KUtils
