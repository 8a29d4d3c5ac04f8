/*
 * Tests the renderer-material glue over a Lambert BSDF that counts its live elements: no BSDF
 * outside a render or for a thread without a pool, distinct elements given back last-in first-out,
 * pools rebuilt by each renderBegin and destroyed by renderEnd, one warning when a pool cannot
 * grow, no allocation per shading point once warm, the host Shade path, and a full render of a lit
 * sphere checked against its analytic shading. The fixture's renderer has pools for thread indices
 * 0 and 1 only, as the tests rely on.
 */
#include "plugin/render_mtl_glue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <set>

#include "runtime/test_allocation_hooks.h"

#include "host/simple_mesh_object.h"
#include "kelorender/render_driver.h"
#include "plugin/renderer_only_mtl.h"

namespace KUtils {
namespace {

// A Lambert BSDF shaded by the renderer's own forward trace; it counts its constructions and destructions and can
// be told to fail its construction as a pool block that gets no memory does.
struct LambertBSDF : BRDFSampler, BSDFSampler {
  // Elements constructed and not yet destroyed, so a test can see how many a pool holds and that
  // every one is destroyed.
  static inline std::atomic<int> alive{0};
  // SetUp clears it before each test, so a failing test cannot leave construction failing for the
  // next.
  static inline bool failConstruction = false;
  Color albedo;
  Vector normal;

  LambertBSDF() {
    // A thrown const char* is what acquireBSDF catches and hands to the warning as its reason.
    if (failConstruction)
      throw "[_SequenceBlock] Could not allocate memory";
    ++alive;
  }
  ~LambertBSDF() { --alive; }

  Color getDiffuseColor(Color& mult) override { return mult * albedo; }
  Color getLightMult(Color& mult) override { return mult * albedo; }
  // Directions behind the surface give 0 through the clamped cosine.
  Color eval(const KeloContext&, const Vector& dir, Color& light, Color&, float, int) override {
    return light * albedo * std::max(0.0f, dot(dir, normal));
  }
  Color getTransparency(const KeloContext&) override { return Color(0.0f); }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }
  BRDFSampler* getBRDF(BSDFSide) override { return this; }
};

// A host material whose renderer part is the glue over Lambert BSDFs.
class LambertMtl : public RendererOnlyMtl, public RenderMtlGlue<LambertBSDF> {
 public:
  Color albedo{1.0f, 1.0f, 1.0f};

  const PerThreadPools<LambertBSDF>& pools() const { return bsdfPools; }
  const Table<int, 100>& channels() const { return renderChannels; }

  // The host reaches the renderer part through this id; any other id gives null.
  void* GetInterface(ULONG id) override { return id == 0x13072005 ? static_cast<KRenderMtl*>(this) : nullptr; }
  // The material passes itself twice, once as MtlBase and once as KRenderMtl.
  void Shade(ShadeContext& sc) override { shadeThroughRenderer(*this, *this, sc); }

  ::Color GetDiffuse(int, BOOL) override { return ::Color(); }
  void Update(TimeValue, Interval&) override {}
  void Reset() override {}
  ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
  Class_ID ClassID() override { return Class_ID(0x7e570003, 1); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir&) override { return nullptr; }

 protected:
  void setupBSDF(LambertBSDF& bsdf, KeloContext& rc, int) override {
    bsdf.albedo = albedo;
    // A set hitSide negates the normal, so it faces the side the ray hit.
    bsdf.normal = rc.hitSide ? -rc.normal : rc.normal;
  }
};

struct Glue : ::testing::Test {
  KeloCore core;
  KeloRenderer renderer{core, 2};
  KeloContext rc;
  LambertMtl mtl;

  void SetUp() override {
    rc.renderer = &renderer;
    // The fixture's context points at its renderer, and every test starts with construction able
    // to succeed.
    LambertBSDF::failConstruction = false;
  }
};

// A take needs the pools renderBegin builds, and renderEnd removes them again; releasing null does
// nothing.
TEST_F(Glue, NoBSDFOutsideARender) {
  EXPECT_EQ(mtl.acquireBSDF(rc, 0), nullptr);
  mtl.renderBegin(0, &renderer);
  BSDFSampler* bsdf = mtl.acquireBSDF(rc, 0);
  EXPECT_NE(bsdf, nullptr);
  mtl.releaseBSDF(rc, bsdf);
  mtl.renderEnd(&renderer);
  EXPECT_EQ(mtl.acquireBSDF(rc, 0), nullptr);
  mtl.releaseBSDF(rc, nullptr);
}

// The renderer-material interface's last operation: a material of the glue offers nothing beyond the others.
TEST_F(Glue, OffersTheRendererNoExtension) {
  // Even the id GetInterface answers gives no extension.
  KRenderMtl& part = mtl;
  for (int id : {0, 1, 0x13072005})
    EXPECT_EQ(part.getExtension(id), nullptr) << id;
}

TEST_F(Glue, ThreadIndexOutsideThePoolsGetsNoBSDF) {
  mtl.renderBegin(0, &renderer);
  // -1, 2 and 1000 fall outside the two pools, while index 1 still gets an element.
  for (int index : {-1, 2, 1000}) {
    rc.threadIndex = index;
    EXPECT_EQ(mtl.acquireBSDF(rc, 0), nullptr) << index;
  }
  rc.threadIndex = 1;
  EXPECT_NE(mtl.acquireBSDF(rc, 0), nullptr);
  mtl.renderEnd(&renderer);
}

TEST_F(Glue, ThreeTakesAreDistinctAndTheLastGivenIsTakenFirst) {
  mtl.renderBegin(0, &renderer);
  BSDFSampler* a = mtl.acquireBSDF(rc, 0);
  BSDFSampler* b = mtl.acquireBSDF(rc, 0);
  BSDFSampler* c = mtl.acquireBSDF(rc, 0);
  EXPECT_EQ(std::set<BSDFSampler*>({a, b, c}).size(), 3u);
  mtl.releaseBSDF(rc, a);
  mtl.releaseBSDF(rc, b);
  mtl.releaseBSDF(rc, c);
  // The pool gives back a, b, c in turn, so c, given last, is taken first.
  EXPECT_EQ(mtl.acquireBSDF(rc, 0), c);
  mtl.renderEnd(&renderer);
}

// Ids are appended even when repeated: 101 ids of 7 distinct values give a count of 101, and a
// grow step of 100 takes the capacity to 200.
TEST_F(Glue, RenderChannelListGrowsByHundredsAndEmptiesAtRenderEnd) {
  for (int render = 0; render < 2; ++render) {
    mtl.renderBegin(0, &renderer);
    EXPECT_EQ(mtl.channels().count(), 0);
    for (int id = 0; id < 101; ++id)
      mtl.addRenderChannelId(id % 7);
    EXPECT_EQ(mtl.channels().count(), 101);
    EXPECT_EQ(mtl.channels().capacity(), 200);
    EXPECT_EQ(mtl.channels()[100], 100 % 7);
    mtl.renderEnd(&renderer);
    // renderEnd frees the storage but keeps the grow step, so the second pass grows from zero
    // again the same way.
    EXPECT_EQ(mtl.channels().count(), 0);
    EXPECT_EQ(mtl.channels().capacity(), 0);
    EXPECT_EQ(mtl.channels().growStep(), 100);
  }
}

TEST_F(Glue, SecondRenderReplacesThePoolsAndRenderEndDestroysEveryElement) {
  mtl.renderBegin(0, &renderer);
  mtl.acquireBSDF(rc, 0);
  // The first take builds a block of 10 elements, though only one is taken.
  EXPECT_EQ(LambertBSDF::alive, 10);
  mtl.renderBegin(0, &renderer);
  // A second renderBegin with no renderEnd destroys the old pools with the element still taken,
  // and makes two empty ones.
  EXPECT_EQ(LambertBSDF::alive, 0);
  EXPECT_EQ(mtl.pools().count(), 2);
  mtl.acquireBSDF(rc, 0);
  mtl.renderEnd(&renderer);
  EXPECT_EQ(LambertBSDF::alive, 0);
  EXPECT_EQ(mtl.pools().count(), 0);
}

TEST_F(Glue, PoolExhaustionAnswersNoBSDFWithOneWarning) {
  mtl.renderBegin(0, &renderer);
  LambertBSDF::failConstruction = true;
  // Both failed takes return null, but the warning flag lets only the first write to the log; only
  // renderBegin clears it.
  EXPECT_EQ(mtl.acquireBSDF(rc, 0), nullptr);
  EXPECT_EQ(mtl.acquireBSDF(rc, 0), nullptr);
  ASSERT_EQ(core.getLog()->warnings().size(), 1u);
  EXPECT_NE(core.getLog()->warnings()[0].find("[_SequenceBlock] Could not allocate memory"), std::string::npos);
  LambertBSDF::failConstruction = false;
  // With construction working again the same render's pool grows and answers.
  EXPECT_NE(mtl.acquireBSDF(rc, 0), nullptr);
  mtl.renderEnd(&renderer);
}

TEST_F(Glue, NoAllocationPerShadingPointAfterWarmUp) {
  mtl.renderBegin(0, &renderer);
  // Three takes fill the pool beyond the two the loop ever holds at once, so the loop only reuses
  // elements.
  BSDFSampler* warm[3] = {mtl.acquireBSDF(rc, 0), mtl.acquireBSDF(rc, 0), mtl.acquireBSDF(rc, 0)};
  for (BSDFSampler* bsdf : warm)
    mtl.releaseBSDF(rc, bsdf);
  // The allocation hooks count from here; any allocation inside the loop fails the test.
  testAllocation::count = 0;
  testAllocation::counting = true;
  for (int i = 0; i < 1000; ++i) {
    BSDFSampler* a = mtl.acquireBSDF(rc, 0);
    BSDFSampler* b = mtl.acquireBSDF(rc, 0);
    mtl.releaseBSDF(rc, b);
    mtl.releaseBSDF(rc, a);
  }
  testAllocation::counting = false;
  EXPECT_EQ(testAllocation::count, 0);
  mtl.renderEnd(&renderer);
}

TEST_F(Glue, HostShadeHandsTheGBufferIdOnAndShadesBlackOutsideTheRenderer) {
  mtl.SetGBufID(5);
  ShadeContext sc;
  // The preset white output must come back black, so the shade writes the colour as well as the
  // G-buffer id.
  sc.out.c = ::Color(1.0f, 1.0f, 1.0f);
  mtl.Shade(sc);
  EXPECT_EQ(sc.out.gbufId, 5);
  EXPECT_EQ(sc.out.c, ::Color());
}

// A white Lambert sphere of radius 1 under one point light, rendered through the glue, against the analytic
// shading albedo * I * cos / r^2 at the point each pixel's ray hits the exact sphere.
TEST_F(Glue, LambertSphereUnderAPointLightMatchesTheAnalyticShading) {
  // A tessellated unit sphere, 160 segments, at the origin.
  SimpleMeshObject sphere = SimpleMeshObject::Sphere(1.0f, 160);
  INode node;
  node.SetObjectRef(&sphere);
  node.SetMtl(&mtl);
  RenderScene scene;
  scene.nodes.push_back(&node);
  // The camera at 637 must repeat this position, target and field of view so its rays match the
  // rendered pixels.
  scene.camera.position = Point3(0.0f, -4.0f, 0.0f);
  scene.camera.fov = 0.7f;
  const TracePoint lightPosition(2.0, -3.0, 2.5);
  const float intensity = 10.0f;
  scene.lights.push_back(std::make_shared<PointLight>(lightPosition, Color(intensity)));
  scene.settings.diffuseSamples = 0;
  RenderDriver driver;
  RenderOptions options;
  options.width = 48;
  options.height = 40;
  options.threads = 4;
  const RenderedImage image = driver.render(scene, options);

  const DefaultCamera camera(lookAtFrame(TracePoint(0.0, -4.0, 0.0), TracePoint(), Vector(0.0f, 0.0f, 1.0f)), 0.7f,
                             options.width, options.height);
  int compared = 0;
  for (int y = 0; y < options.height; ++y)
    for (int x = 0; x < options.width; ++x) {
      CameraRay ray;
      RayDerivatives derivs;
      float start = 0.0f, end = 0.0f;
      Color weight;
      // Rays through pixel centres, hence the half-pixel offsets.
      camera.getScreenRay(x + 0.5, y + 0.5, 0.0, 0, 0, ray, start, end, derivs, weight);
      const Vector o = ray.origin.toVector();
      // For a unit direction d the hit distance t solves t^2 + 2bt + c = 0 with b = o.d and c =
      // |o|^2 - 1; disc <= 0 means the ray misses, and the pixel must be empty.
      const float b = dot(o, ray.dir), c = dot(o, o) - 1.0f, disc = b * b - c;
      if (disc <= 0.0f) {
        EXPECT_EQ(image.at(x, y).a, 0.0f) << x << "," << y;
        continue;
      }
      // The nearer root; on a unit sphere at the origin p is also its own normal.
      const Vector p = o + ray.dir * (-b - std::sqrt(disc));
      // Near the outline the tessellated sphere and the exact one disagree on what is hit.
      if (-dot(p, ray.dir) < 0.3f)
        continue;
      const Vector toLight = lightPosition.toVector() - p;
      const float expected = intensity * std::max(0.0f, dot(p, normalize(toLight))) / toLight.lengthSqr();
      // The tolerance is 0.0111 absolute plus 1% of the expected value; 0.0148 for the centre
      // pixel.
      EXPECT_NEAR(image.at(x, y).r, expected, 0.01f * intensity / 9.0f + 0.01f * expected) << x << "," << y;
      ++compared;
    }
  // At least 400 pixels must be compared, so the outline skip cannot empty the check, and every
  // BSDF must be destroyed once the render is done.
  EXPECT_GT(compared, 400);
  EXPECT_EQ(LambertBSDF::alive, 0);
}

}  // namespace
}  // namespace KUtils
