// Speed of the IES light at a shading point: the point path and the luminous shape sampled 8 x 8, each with its
// shadow rays through an empty scene; and a light sampler taken from and given back to its thread's pool against
// one made with new and deleted.
#include <benchmark/benchmark.h>

#include <hostsdk_control.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "lights/ies/ies_light_desc.h"
#include "lights/ies/kelo_ies.h"
#include "lights/ies/param_ids.h"
#include "platform/kelocore/test_lambert.h"

using namespace KUtils;

namespace {

// An IES light of a 73 x 37 disc-shaped profile 2 above a point of the ground.
struct Scene {
  KeloIES* light = new KeloIES();
  INode node;
  KeloCore core;
  KeloRenderer renderer{core, 1};
  KeloContext rc;
  TestLambert lambert;
  KeloIESObjLightDesc* desc = nullptr;

  explicit Scene(bool shape) {
    const std::string path = (std::filesystem::temp_directory_path() / "ies_light_bench.ies").string();
    std::ofstream file(path);
    file << "IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 37 73 1 2 -0.3 0 0\n1 1 100\n";
    for (int j = 0; j < 37; ++j) file << 5 * j << ' ';
    file << '\n';
    for (int i = 0; i < 73; ++i) file << 5 * i << ' ';
    file << '\n';
    for (int i = 0; i < 73; ++i)
      for (int j = 0; j < 37; ++j) file << 100.0 + 50.0 * std::sin(0.1 * i + 0.05 * j) << ' ';
    file.close();
    light->pblock->SetValue(pb_ies_file, 0, path.c_str());
    light->pblock->SetValue(pb_use_light_shape, 0, shape ? TRUE : FALSE);
    Matrix3 tm;
    tm.SetTrans(Point3(0.3f, 0.1f, 2.0f));
    node.SetNodeTM(0, tm);
    node.SetObjectRef(light);
    desc = static_cast<KeloIESObjLightDesc*>(light->CreateLightDesc(&node));
    RenderGlobalContext rgc;
    desc->Update(0, RendContext(), &rgc, TRUE, TRUE);
    core.getRayServer().build();
    rc.renderer = &renderer;
    rc.hit = 1;
    rc.normal = rc.geomNormal = rc.diffuseNormal = Vector(0.0f, 0.0f, 1.0f);
  }
  ~Scene() {
    desc->DeleteThis();
    light->DeleteThis();
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

void lightPath(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  float x = 0.0f;
  for (auto _ : state) {
    scene.rc.hitPoint = TracePoint(x, 0.0, 0.0);
    x = x > 1.0f ? 0.0f : x + 0.01f;
    benchmark::DoNotOptimize(scene.desc->getDirectLight(scene.rc, scene.lambert));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "8x8 luminous shape" : "point");
}
BENCHMARK(lightPath)->Arg(0)->Arg(1);

void samplerTakeGive(benchmark::State& state) {
  Scene scene(true);
  for (auto _ : state) {
    LightSampler* sampler = scene.desc->newLightSampler(scene.rc);
    benchmark::DoNotOptimize(sampler);
    scene.desc->deleteLightSampler(scene.rc, sampler);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(samplerTakeGive);

// A sampler on its own, as new makes it.
struct LoneSampler final : IESSoftShadowSampler {};

void samplerNewDelete(benchmark::State& state) {
  Scene scene(true);
  for (auto _ : state) {
    auto* sampler = new LoneSampler();
    sampler->reset(scene.desc);
    benchmark::DoNotOptimize(sampler);
    delete sampler;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(samplerNewDelete);

}  // namespace
