// Fast subsurface-scattering costs, each beside its reference in the same run, on one thread and on every core:
// - a BSDF taken from the pool, set up and given back, against the car paint's (loaded from its built library);
// - a shading point of the "Naive" algorithm (probe, samples, shadow rays), against the same rays traced by bare
//   Embree;
// - an irradiance-map lookup among 10^5 samples, against a nanoflann radius query on the same points;
// - packing a sample's colour.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <hostsdk.h>
#include <host/library_loader.h>
#include <kelocore.h>
#include <kelorender.h>

#include <nanoflann.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/bare_embree.h"
#include "fastsss/sample_packing.h"
#include "fastsss/test_scene.h"

namespace {

using KUtils::Color;
using KUtils::KeloContext;
using KUtils::Vector;

int cores() { return KUtils::ThreadManager().numProcessors(); }

// A slab under a light from above, a context per render thread hit at its own point of the top, and the two
// materials ready for the render.
struct Shading {
  static constexpr float kDepth = 50.0f;
  KUtils::KeloCore core;
  std::unique_ptr<KUtils::KeloRenderer> renderer;
  std::vector<std::unique_ptr<KeloContext>> contexts;
  fastsss_test::MaterialPtr sss = fastsss_test::newMaterial();
  LibraryLoader loader;
  Mtl* carPaint = nullptr;

  Shading() {
    core.settings().diffuseSamples = 0;
    core.getRayServer().addMesh(fastsss_test::boxMesh(Vector(-100.0f, -100.0f, -kDepth), Vector(100.0f, 100.0f, 0.0f)));
    core.getRayServer().build();
    core.addLight(std::make_shared<KUtils::DirectionalLight>(Vector(0.3f, 0.0f, -1.0f), Color(1.0f)));
    renderer = std::make_unique<KUtils::KeloRenderer>(core, cores());
    for (int t = 0; t < cores(); ++t) {
      contexts.push_back(std::make_unique<KeloContext>());
      KeloContext& rc = *contexts.back();
      rc.threadIndex = t;
      rc.renderer = renderer.get();
      rc.flags = KUtils::RC_CAMERA;
      rc.rayOrigin = KUtils::TracePoint(2.0 * t, 0.0, 10.0);
      rc.rayDir = rc.rayDirCopy = Vector(0.0f, 0.0f, -1.0f);
      KUtils::RayRecord hit;
      core.trace(rc, hit);
      rc.setHit(hit);
    }
    sss->GetParamBlock(0)->SetValue(pb_algorithm, 0, int(kNaiveAlgorithm));
    sss->GetParamBlock(0)->SetValue(pb_subdivs, 0, 4);
    start(*sss);
    std::string error;
    if (!loader.Load(std::string(PLUGINS_DIR) + "/kelocarpaint.so", error)) {
      std::fprintf(stderr, "fastsss_bench: %s\n", error.c_str());
      std::exit(1);
    }
    for (ClassDesc* desc : loader.Libraries().front()->classes)
      if (std::strcmp(desc->ClassName(), "KeloCarPaintMtl") == 0)
        carPaint = dynamic_cast<Mtl*>(static_cast<Animatable*>(desc->Create(FALSE)));
    // Small flake maps: the benchmark takes BSDFs, it does not build maps.
    IParamBlock2* pb = carPaint->GetParamBlock(0);
    for (int i = 0; i < pb->GetDesc()->Count(); ++i)
      if (pb->GetDesc()->GetParamDefByIndex(i).internalName == "flake_map_size")
        pb->SetValue(pb->GetDesc()->IndextoID(i), 0, 64);
    start(*carPaint);
  }

  void start(Mtl& m) {
    Interval valid = FOREVER;
    m.Update(0, valid);
    renderMtl(m).renderBegin(0, renderer.get());
    renderMtl(m).frameBegin(0, renderer.get());
  }
  static KUtils::KRenderMtl& renderMtl(Mtl& m) { return *static_cast<KUtils::KRenderMtl*>(m.GetInterface(0x13072005)); }
};

Shading& shading() {
  static Shading s;
  return s;
}

void acquireRelease(benchmark::State& state, bool carPaint) {
  Shading& s = shading();
  KUtils::KRenderMtl& m = Shading::renderMtl(carPaint ? *s.carPaint : *s.sss);
  KeloContext& rc = *s.contexts[size_t(state.thread_index())];
  for (auto _ : state) {
    KUtils::BSDFSampler* bsdf = m.acquireBSDF(rc, 0);
    benchmark::DoNotOptimize(bsdf);
    m.releaseBSDF(rc, bsdf);
  }
}
void FastSSSAcquireRelease(benchmark::State& state) { acquireRelease(state, false); }
void CarPaintAcquireRelease(benchmark::State& state) { acquireRelease(state, true); }
BENCHMARK(FastSSSAcquireRelease)->ThreadRange(1, cores())->UseRealTime();
BENCHMARK(CarPaintAcquireRelease)->ThreadRange(1, cores())->UseRealTime();

// One naive shading point: a probe, 16 sample rays from below the point and a shadow ray from each exit.
void NaiveShadingPoint(benchmark::State& state) {
  Shading& s = shading();
  KUtils::KRenderMtl& m = Shading::renderMtl(*s.sss);
  KeloContext& rc = *s.contexts[size_t(state.thread_index())];
  for (auto _ : state) {
    KUtils::BSDFSampler* bsdf = m.acquireBSDF(rc, 0);
    bsdf->traceBSDFForward(rc, 1);
    benchmark::DoNotOptimize(rc.resultColor);
    m.releaseBSDF(rc, bsdf);
  }
}
BENCHMARK(NaiveShadingPoint)->ThreadRange(1, cores())->UseRealTime();

// The same rays in a bare Embree scene of the same slab: the probe down, 16 rays from 10 below the point to the
// surface around it, and a shadow ray towards the light from each exit.
struct BareSlab {
  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene scene = newBareScene(
      device, {fastsss_test::boxMesh(Vector(-100.0f, -100.0f, -Shading::kDepth), Vector(100.0f, 100.0f, 0.0f))});
  ~BareSlab() {
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
  }
  static RTCRayHit ray(const Vector& o, const Vector& d, float far) {
    RTCRayHit r{};
    r.ray.org_x = o.x, r.ray.org_y = o.y, r.ray.org_z = o.z;
    r.ray.dir_x = d.x, r.ray.dir_y = d.y, r.ray.dir_z = d.z;
    r.ray.tnear = 0.0f;
    r.ray.tfar = far;
    r.ray.mask = ~0u;
    r.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    return r;
  }
};

void BareEmbreeSameRays(benchmark::State& state) {
  static BareSlab slab;
  const Vector p(2.0f * float(state.thread_index()), 0.0f, 0.0f), toLight = normalize(Vector(-0.3f, 0.0f, 1.0f));
  RTCIntersectContext context;
  for (auto _ : state) {
    rtcInitIntersectContext(&context);
    RTCRayHit probe = BareSlab::ray(p, Vector(0.0f, 0.0f, -1.0f), 20.0f);
    rtcIntersect1(slab.scene, &context, &probe);
    for (int i = 0; i < 16; ++i) {
      const float a = 0.39f * float(i), r = 0.6f * float(i);
      const Vector q = p - Vector(0.0f, 0.0f, 10.0f);
      const Vector exit = p + Vector(r * std::cos(a), r * std::sin(a), 0.0f);
      RTCRayHit sample = BareSlab::ray(q, normalize(exit - q), 20.0f);
      rtcIntersect1(slab.scene, &context, &sample);
      RTCRay shadow = BareSlab::ray(exit + toLight * 1e-3f, toLight, 1e18f).ray;
      rtcOccluded1(slab.scene, &context, &shadow);
      benchmark::DoNotOptimize(shadow.tfar);
    }
  }
}
BENCHMARK(BareEmbreeSameRays)->ThreadRange(1, cores())->UseRealTime();

// 10^5 samples on a 100 x 100 square (ten per unit area), looked up within radius 1 (some 31 samples).
struct SampleField {
  static constexpr int kCount = 100000;
  std::unique_ptr<KUtils::IrradianceMap, void (*)(KUtils::IrradianceMap*)> map{KUtils::newDefaultIrradianceMap(),
                                                                              KUtils::deleteDefaultIrradianceMap};
  std::vector<Vector> points, queries;

  struct Stored : KUtils::IrradianceSampler {
    Color sample(Color& out, const Vector& p, const Vector&, KUtils::IrradianceSample* record) override {
      out = Color(p.x * 0.01f, p.y * 0.01f, 0.5f);
      if (record) record->color = packSampleColor(out);
      return out;
    }
    float getRadius() override { return 1.0f; }
  };

  // nanoflann's own index of the same points.
  struct Cloud {
    const std::vector<Vector>* points;
    size_t kdtree_get_point_count() const { return points->size(); }
    float kdtree_get_pt(size_t i, size_t d) const { return d == 0 ? (*points)[i].x : d == 1 ? (*points)[i].y : (*points)[i].z; }
    template <class Box> bool kdtree_get_bbox(Box&) const { return false; }
  };
  using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, uint32_t>;
  Cloud cloud{&points};
  std::unique_ptr<Tree> tree;

  SampleField() {
    KUtils::IrradianceMapSettings settings;
    settings.setInt(KUtils::IrradianceMapSettings::interpolationSamplesWord, 128);
    map->init(1, settings, 1);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> along(-50.0f, 50.0f);
    KeloContext rc;
    rc.passMode = KUtils::PASS_PREPASS;
    rc.normal = Vector(0.0f, 0.0f, 1.0f);
    Stored sampler;
    for (int i = 0; i < kCount; ++i) {
      points.push_back(Vector(along(random), along(random), 0.0f));
      rc.hitPoint = KUtils::TracePoint(points.back());
      Color out;
      map->evaluate(out, rc, sampler, 0, Color(1.0f), nullptr);
    }
    map->finishPrepass(0x7fff);
    for (int i = 0; i < 1024; ++i)
      queries.push_back(Vector(along(random) * 0.9f, along(random) * 0.9f, 0.0f));
    tree = std::make_unique<Tree>(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree->buildIndex();
  }
};

SampleField& field() {
  static SampleField f;
  return f;
}

void IrradianceMapLookup(benchmark::State& state) {
  SampleField& f = field();
  KeloContext rc;
  rc.normal = Vector(0.0f, 0.0f, 1.0f);
  SampleField::Stored sampler;
  size_t i = 0;
  for (auto _ : state) {
    rc.hitPoint = KUtils::TracePoint(f.queries[i++ & 1023]);
    Color out;
    benchmark::DoNotOptimize(f.map->evaluate(out, rc, sampler, 0, Color(1.0f), nullptr));
  }
}
BENCHMARK(IrradianceMapLookup)->ThreadRange(1, cores())->UseRealTime();

void NanoflannRadiusQuery(benchmark::State& state) {
  SampleField& f = field();
  std::vector<std::pair<uint32_t, float>> found;
  nanoflann::SearchParams params;
  params.sorted = false;
  size_t i = 0;
  for (auto _ : state) {
    const Vector& q = f.queries[i++ & 1023];
    const float query[3] = {q.x, q.y, q.z};
    benchmark::DoNotOptimize(f.tree->radiusSearch(query, 1.0f, found, params));
  }
}
BENCHMARK(NanoflannRadiusQuery)->ThreadRange(1, cores())->UseRealTime();

void PackSampleColor(benchmark::State& state) {
  Color c(0.3f, 0.6f, 0.9f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(packSampleColor(c));
    c.r += 0.001f;
  }
}
BENCHMARK(PackSampleColor);

}  // namespace
