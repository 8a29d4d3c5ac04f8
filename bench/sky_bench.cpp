// Speed of the sun and the sky: the model's set-up per update, the sky's radiance per direction (beside it, with
// OpenImageIO installed, sky_oiio_bench.cpp's bilinear lat-long lookup on the same directions), the sun's light
// samples and photons, and its samplers taken and given back (no allocation after the first take: the "allocations"
// counter); on one thread and on all cores.
#include <benchmark/benchmark.h>

#include <kelorender/render_global_context.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/sky_bench_support.h"
#include "runtime/processors.h"
#include "runtime/test_allocation_hooks.h"
#include "sky/kelo_sun.h"
#include "sky/sun_light_desc.h"
#include "sky/sun_sampling.h"
#include "sky/sun_sky.h"

namespace {

using namespace skyBench;
using KUtils::Color;

const int allCores = getNumProcessors();

void setupPerUpdate(benchmark::State& state) {
  const SunParams p = sunParams(int(state.range(0)));
  SunSkyData data;
  for (auto _ : state) {
    setupSunSky(data, p);
    benchmark::DoNotOptimize(data.cieScale);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(setupPerUpdate)->ArgName("model")->Arg(0)->Arg(1)->Arg(2);

void skyColor(benchmark::State& state) {
  const SunSkyData& data = skyModel();
  std::size_t k = std::size_t(state.thread_index()) * 97;
  for (auto _ : state)
    benchmark::DoNotOptimize(evalSkyColor(&data, kDirections[k++ & 4095], 0.0f, false));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(skyColor)->Threads(1)->Threads(allCores)->UseRealTime();


// A white Lambert surface facing up that counts the light samples it is asked to weigh.
struct CountingLambert : BRDFSampler {
  long long evals = 0;
  Color getDiffuseColor(Color& mult) override { return mult; }
  Color getLightMult(Color& mult) override { return mult; }
  Color eval(const KeloContext&, const Vector& dir, Color& light, Color&, float, int) override {
    ++evals;
    return light * std::max(0.0f, dir.z);
  }
  Color getTransparency(const KeloContext&) override { return Color(0.0f); }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }
};

// An empty scene: every shadow ray is traced and lets the light through.
KeloCore& emptyCore() {
  static KeloCore core;
  static const bool built = (core.getRayServer().build(), true);
  (void)built;
  return core;
}

void sunLightSamples(benchmark::State& state) {
  SunParams p = sunParams(0);
  p.sizeMultiplier = 4.0f;
  p.shadowSubdivs = int(state.range(0));
  SunSkyData model;
  setupSunSky(model, p);
  KeloRenderer renderer(emptyCore(), allCores);
  KeloContext rc;
  rc.renderer = &renderer;
  rc.threadIndex = state.thread_index();
  rc.hit = 1;
  rc.normal = rc.geomNormal = Vector(0.0f, 0.0f, 1.0f);
  CountingLambert lambert;
  for (auto _ : state)
    benchmark::DoNotOptimize(sunDirectLight(model, rc, lambert, 1));
  state.SetItemsProcessed(lambert.evals);
}
BENCHMARK(sunLightSamples)->ArgName("subdivs")->Arg(3)->Threads(1)->Threads(allCores)->UseRealTime();

void sunPhotons(benchmark::State& state) {
  const SunSkyData& model = skyModel();
  uint64_t seed = uint64_t(state.thread_index()) << 32;
  for (auto _ : state) {
    PhotonContext pc(nullptr, seed++);
    emitSunPhoton(model, pc, 1.0f);
    benchmark::DoNotOptimize(pc.power);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sunPhotons)->Threads(1)->Threads(allCores)->UseRealTime();

// A sun's descriptor brought up to date for a render on every core.
KeloSunObjLightDesc& sunDescriptor() {
  static KeloSun* sun = new KeloSun();
  static INode node;
  static KeloRenderer renderer(emptyCore(), allCores);
  static KRenderGlobalContext render(renderer);
  static KeloSunObjLightDesc* desc = [] {
    node.SetObjectRef(sun);
    node.SetNodeTM(0, Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0.0f, 0.0f, 100.0f)));
    CurrentRenderGlobalContext current(render);
    auto* d = new KeloSunObjLightDesc(&node, sun);
    d->Update(0, RendContext(), &render, TRUE, TRUE);
    // Every thread's pool gets its first block before any timing: the loops then allocate nothing.
    for (int thread = 0; thread < allCores; ++thread) {
      KeloContext rc;
      rc.threadIndex = thread;
      d->deleteLightSampler(rc, d->newLightSampler(rc));
    }
    return d;
  }();
  return *desc;
}

void samplerTakeGive(benchmark::State& state) {
  KeloSunObjLightDesc& desc = sunDescriptor();
  KeloContext rc;
  rc.threadIndex = state.thread_index();
  const int before = testAllocation::count.load();
  testAllocation::counting = true;
  for (auto _ : state) {
    LightSampler* sampler = desc.newLightSampler(rc);
    benchmark::DoNotOptimize(sampler);
    desc.deleteLightSampler(rc, sampler);
  }
  testAllocation::counting = false;
  state.counters["allocations"] = double(testAllocation::count.load() - before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(samplerTakeGive)->Threads(1)->Threads(allCores)->UseRealTime();

}  // namespace
