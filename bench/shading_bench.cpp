// Shading costs: a pooled BSDF per shading point (acquire, set-up, release), each lobe's eval, and the renderer
// stand-in's rays per second on the test scene.
#include <benchmark/benchmark.h>

#include <kelocore.h>
#include <kelorender.h>

#include <memory>

#include "bench/eval_loop.h"
#include "carpaint/blinn_bsdf.h"
#include "carpaint/bump_brdf_sampler.h"
#include "carpaint/diffuse_brdf.h"
#include "host/simple_mesh_object.h"
#include "kelorender/render_driver.h"
#include "plugin/render_mtl_glue.h"

namespace KUtils {
namespace {

// The base of a car paint: Ward over diffuse behind a bump sampler.
struct BaseCoat : LayeredBSDF {
  // The members form a chain: the outer layer (this object) holds the bump sampler, the bump
  // sampler points at the inner layer, and the inner layer stacks Ward over diffuse.
  MyDiffuseBRDF diffuse;
  WardBSDF ward;
  LayeredBSDF layer;
  BumpBRDFSampler bump;

  // Everything is wired by pointers to members, so a BaseCoat must stay where it is while it is
  // used. Each call copies the context's current normal and side into the diffuse lobe.
  void init(KeloContext& rc) {
    diffuse.diffuseColor = Color(0.3f, 0.4f, 0.5f);
    diffuse.transparency = Color(0.0f);
    diffuse.normal = rc.normal;
    diffuse.hitSide = rc.hitSide;
    ward.init(rc, Color(0.3f, 0.4f, 0.5f), Color(0.5f), 0.6f, 8, 0.001f, 1, 1, 1, 0);
    layer.setNumBSDFs(rc, 2, 0);
    layer.setTransparency(Color(0.0f));
    layer.setBSDF(0, &ward, Color(0.0f), 0);
    layer.setBSDF(1, &diffuse, Color(0.0f), 0);
    bump.bumpMode = BumpBRDFSampler::noBump;
    bump.brdf = nullptr;
    bump.bsdf = &layer;
    setNumBSDFs(rc, 1, 0);
    setTransparency(Color(0.0f));
    setBSDF(0, &bump, Color(0.0f), 0);
  }
};

class BaseCoatMtl : public RenderMtlGlue<BaseCoat> {
 protected:
  // Every set-up the glue asks for runs BaseCoat::init; the third argument is ignored.
  void setupBSDF(BaseCoat& bsdf, KeloContext& rc, int) override { bsdf.init(rc); }
};

// renderer is built from core, so it must stay declared after core, because members are
// constructed in declaration order.
struct ShadingPoint {
  KeloCore core;
  KeloRenderer renderer{core, 1};
  KeloContext rc;
  ShadingPoint() {
    rc.renderer = &renderer;
    rc.normal = rc.geomNormal = rc.diffuseNormal = Vector(0.0f, 0.0f, 1.0f);
    // The ray travels downward (negative z), against the +Z normals set above.
    rc.rayDir = normalize(Vector(0.3f, 0.1f, -1.0f));
  }
};

// Only thread 0 builds and destroys the shared statics. The benchmark's threads wait for one
// another at the start and end of the loop, so no thread uses the statics before they exist or
// after they are gone.
void BM_PooledBSDFPerShadingPoint(benchmark::State& state) {
  static BaseCoatMtl* mtl = nullptr;
  static KeloCore* core = nullptr;
  static KeloRenderer* renderer = nullptr;
  if (state.thread_index() == 0) {
    core = new KeloCore;
    renderer = new KeloRenderer(*core, state.threads());
    mtl = new BaseCoatMtl;
    mtl->renderBegin(0, renderer);
  }
  ShadingPoint sp;
  sp.rc.threadIndex = state.thread_index();
  for (auto _ : state) {
    // This is set inside the loop, after the start barrier, because the shared renderer may not
    // exist yet when a thread constructs sp.
    sp.rc.renderer = renderer;
    BSDFSampler* bsdf = mtl->acquireBSDF(sp.rc, 0);
    benchmark::DoNotOptimize(bsdf);
    // Each acquire is paired with a release on the same context, so the timing covers take, set-up
    // and give-back.
    mtl->releaseBSDF(sp.rc, bsdf);
  }
  if (state.thread_index() == 0) {
    mtl->renderEnd(renderer);
    delete mtl;
    delete renderer;
    delete core;
  }
}
// Runs on 1, 2, 4 and 8 threads, timed by the wall clock.
BENCHMARK(BM_PooledBSDFPerShadingPoint)->ThreadRange(1, 8)->UseRealTime();

void BM_EvalDiffuse(benchmark::State& state) {
  ShadingPoint sp;
  MyDiffuseBRDF lobe;
  lobe.diffuseColor = Color(0.5f);
  lobe.normal = sp.rc.normal;
  lobe.lightWeighting = 1;
  lobe.getBRDF(BSDF_FRONT);
  evalLoop(state, lobe, sp.rc);
}
BENCHMARK(BM_EvalDiffuse)->ThreadRange(1, 8)->UseRealTime();

// Blinn and Ward get the same arguments except the last, so their two timings compare like for
// like.
void BM_EvalBlinn(benchmark::State& state) {
  ShadingPoint sp;
  BlinnBSDF lobe;
  lobe.init(sp.rc, Color(1.0f), Color(0.0f), 0.6f, 8, 0.001f, 1, 1, 1, 1);
  evalLoop(state, lobe, sp.rc);
}
BENCHMARK(BM_EvalBlinn)->ThreadRange(1, 8)->UseRealTime();

void BM_EvalWard(benchmark::State& state) {
  ShadingPoint sp;
  WardBSDF lobe;
  lobe.init(sp.rc, Color(1.0f), Color(0.0f), 0.6f, 8, 0.001f, 1, 1, 1, 0);
  evalLoop(state, lobe, sp.rc);
}
BENCHMARK(BM_EvalWard)->ThreadRange(1, 8)->UseRealTime();

// The test scene: a sphere on a box (grey Lambert, no material) under a point light with indirect light from the
// environment, rendered on 1 thread and on 8; the rate counts camera rays (each brings shadow and indirect rays).
void BM_RenderTestScene(benchmark::State& state) {
  SimpleMeshObject sphere = SimpleMeshObject::Sphere(1.0f, 64);
  SimpleMeshObject floor = SimpleMeshObject::Box(8.0f, 8.0f, 0.5f);
  INode sphereNode, floorNode;
  sphereNode.SetObjectRef(&sphere);
  floorNode.SetObjectRef(&floor);
  // The floor is moved down 1.25, while the radius-1 sphere reaches down to z = -1.
  floorNode.SetNodeTM(0, Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 0, -1.25f)));
  RenderScene scene;
  scene.nodes = {&sphereNode, &floorNode};
  scene.camera.position = Point3(0.0f, -6.0f, 1.0f);
  scene.lights.push_back(std::make_shared<PointLight>(TracePoint(2.0, -3.0, 4.0), Color(20.0f)));
  scene.environment = Color(0.2f);
  scene.settings.diffuseSamples = 4;
  RenderDriver driver;
  RenderOptions options;
  options.width = 160;
  options.height = 120;
  // The argument (1 or 8) sets the renderer's thread count; the benchmark itself runs on one
  // thread.
  options.threads = int(state.range(0));
  long long rays = 0;
  for (auto _ : state)
    rays += driver.render(scene, options).cameraRays;
  // Camera rays are summed over every iteration and reported as a rate over the measured time.
  state.counters["camera_rays_per_s"] = benchmark::Counter(double(rays), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTestScene)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace KUtils
