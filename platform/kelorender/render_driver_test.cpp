#include "kelorender/render_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/mtl.h"
#include "host/shade_context.h"
#include "host/simple_mesh_object.h"
#include "kelorender/kelo_shade_context.h"
#include "kelorender/render_mtl.h"
#include "platform/kelorender/test_overhead_light.h"

namespace KUtils {
namespace {

// A white Lambert surface shaded by the renderer's own forward trace.
struct Lambert : BRDFSampler, BSDFSampler {
  Vector normal;
  Color transparency;
  Color getDiffuseColor(Color& mult) override { return mult; }
  Color getLightMult(Color& mult) override { return mult; }
  Color eval(const KeloContext&, const Vector& dir, Color& light, Color&, float, int) override {
    return light * std::max(0.0f, dot(dir, normal));
  }
  Color getTransparency(const KeloContext&) override { return transparency; }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }
  BRDFSampler* getBRDF(BSDFSide) override { return this; }
};

// A renderer material that records the renderer's calls and hands out one Lambert per render thread.
class RecordingMtl : public Mtl, public KRenderMtl {
 public:
  std::mutex lock;
  std::vector<std::string> calls;
  std::vector<int> threadsSeen;
  std::vector<Vector> uvwsSeen;
  std::vector<Lambert> bsdfs;
  Color transparency;  // of every BSDF handed out, and the host transparency's red
  bool hostOnly = false;  // no renderer part: a plain host material
  std::function<void(KeloContext&)> onAcquire;  // called under the lock
  std::function<void(KeloRenderer&)> onRenderBegin;

  void* GetInterface(ULONG id) override {
    return id == 0x13072005 && !hostOnly ? static_cast<KRenderMtl*>(this) : nullptr;
  }
  void Shade(ShadeContext& sc) override { shade(sc); }

  void renderBegin(TimeValue, KeloRenderer* r) override {
    calls.push_back("renderBegin");
    bsdfs.assign(size_t(r->getNumThreads()), Lambert());
    if (onRenderBegin)
      onRenderBegin(*r);
  }
  void renderEnd(KeloRenderer*) override { calls.push_back("renderEnd"); }
  void frameBegin(TimeValue, KeloRenderer*) override { calls.push_back("frameBegin"); }
  void frameEnd(KeloRenderer*) override { calls.push_back("frameEnd"); }
  void addRenderChannelId(int id) override { calls.push_back("channel " + std::to_string(id)); }
  BSDFSampler* acquireBSDF(KeloContext& rc, int) override {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (std::find(threadsSeen.begin(), threadsSeen.end(), rc.threadIndex) == threadsSeen.end())
        threadsSeen.push_back(rc.threadIndex);
      uvwsSeen.push_back(rc.uvw);
      if (onAcquire)
        onAcquire(rc);
    }
    if (rc.threadIndex < 0 || rc.threadIndex >= int(bsdfs.size()))
      return nullptr;
    Lambert& bsdf = bsdfs[size_t(rc.threadIndex)];
    bsdf.normal = rc.hitSide ? -rc.normal : rc.normal;
    bsdf.transparency = transparency;
    return &bsdf;
  }
  void releaseBSDF(const KeloContext&, BSDFSampler*) override {}

  ::Color GetAmbient(int, BOOL) override { return ::Color(); }
  ::Color GetDiffuse(int, BOOL) override { return ::Color(); }
  ::Color GetSpecular(int, BOOL) override { return ::Color(); }
  float GetShininess(int, BOOL) override { return 0.0f; }
  float GetShinStr(int, BOOL) override { return 0.0f; }
  float GetXParency(int, BOOL) override { return transparency.r; }
  void SetAmbient(::Color, TimeValue) override {}
  void SetDiffuse(::Color, TimeValue) override {}
  void SetSpecular(::Color, TimeValue) override {}
  void SetShininess(float, TimeValue) override {}
  void Update(TimeValue t, Interval&) override { calls.push_back("update " + std::to_string(t)); }
  void Reset() override {}
  ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
  Class_ID ClassID() override { return Class_ID(0x7e570002, 1); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  ReferenceTarget* Clone(RemapDir&) override { return nullptr; }
};

struct BoxScene {
  RecordingMtl mtl;
  SimpleMeshObject box = SimpleMeshObject::Box(2.0f, 2.0f, 2.0f);
  INode node;
  RenderScene scene;

  BoxScene() {
    node.SetObjectRef(&box);
    node.SetMtl(&mtl);
    scene.nodes.push_back(&node);
    scene.camera.position = Point3(0.0f, -6.0f, 0.0f);
    scene.lights.push_back(std::make_shared<DirectionalLight>(Vector(0.0f, 1.0f, 0.0f), Color(1.0f)));
    scene.environment = Color(0.25f);
    scene.settings.diffuseSamples = 0;
  }
};

TEST(RenderDriver, CallsTheMaterialsInTheRenderersOrder) {
  BoxScene s;
  s.scene.channels = {131};
  RenderDriver driver;
  RenderOptions options;
  options.threads = 2;
  options.time = 160;
  driver.render(s.scene, options);
  const std::vector<std::string> expected = {"update 160", "renderBegin", "channel 131", "frameBegin",
                                             "frameEnd",   "renderEnd"};
  EXPECT_EQ(s.mtl.calls, expected);
}

TEST(RenderDriver, RendersTheBoxLitFromTheCameraAndTheEnvironmentAround) {
  BoxScene s;
  RenderDriver driver;
  RenderOptions options;
  options.width = 40;
  options.height = 30;
  const RenderedImage image = driver.render(s.scene, options);
  ASSERT_EQ(image.pixels.size(), 1200u);
  EXPECT_EQ(image.cameraRays, 1200);
  // The face towards the camera faces the light head-on: white. The corners show the environment.
  EXPECT_NEAR(image.at(20, 15).r, 1.0f, 1e-4f);
  EXPECT_EQ(image.at(20, 15).a, 1.0f);
  EXPECT_NEAR(image.at(0, 0).r, 0.25f, 1e-6f);
  EXPECT_EQ(image.at(0, 0).a, 0.0f);
}

// Packets of 64 camera rays render the image single rays render: the packet narrows origins to single precision,
// which the box scene's shading does not see. Several samples per pixel make packets cross pixel boundaries.
TEST(RenderDriver, CameraRayPacketsRenderTheImageOfSingleRays) {
  BoxScene s;
  s.scene.settings.samplesPerPixel = 3;
  s.scene.settings.tileSize = 7;
  RenderDriver driver;
  RenderOptions options;
  options.width = 23;
  options.height = 17;
  options.threads = 3;
  const RenderedImage single = driver.render(s.scene, options);
  options.cameraPackets = true;
  const RenderedImage packets = driver.render(s.scene, options);
  EXPECT_EQ(packets.cameraRays, single.cameraRays);
  for (int y = 0; y < options.height; ++y)
    for (int x = 0; x < options.width; ++x) {
      EXPECT_NEAR(packets.at(x, y).r, single.at(x, y).r, 1e-5f) << x << "," << y;
      EXPECT_EQ(packets.at(x, y).a, single.at(x, y).a) << x << "," << y;
    }
}

// The frame data holds the camera's frame: the camera at its position, Y up, looking along -Z at the target.
TEST(RenderDriver, TheFrameDataHoldsTheCameraFrameAndImage) {
  BoxScene s;
  s.scene.camera.position = Point3(1.0f, -6.0f, 2.0f);
  s.scene.camera.target = Point3(1.0f, 0.0f, 2.0f);
  RenderDriver driver;
  RenderOptions options;
  options.width = 8;
  options.height = 6;
  options.time = 320;
  driver.render(s.scene, options);
  const FrameData& frame = driver.core().frameData();
  EXPECT_EQ(frame.time, 320.0);
  EXPECT_EQ(frame.width, 8);
  EXPECT_EQ(frame.height, 6);
  const SpaceTransform& tm = driver.core().getCameraToWorld();
  EXPECT_EQ(frame.cameraPosition().y, -6.0);
  EXPECT_NEAR(tm.m[2].y, -1.0f, 1e-6f);
  EXPECT_NEAR(tm.m[1].z, 1.0f, 1e-6f);
  const TracePoint target = driver.core().getWorldToCamera().pointTransform(TracePoint(1.0, 0.0, 2.0));
  EXPECT_NEAR(target.x, 0.0, 1e-6);
  EXPECT_NEAR(target.y, 0.0, 1e-6);
  EXPECT_NEAR(target.z, -6.0, 1e-6);
}

TEST(RenderDriver, TheShadingContextGetsTheMeshTextureCoordinates) {
  BoxScene s;
  RenderDriver driver;
  RenderOptions options;
  options.width = options.height = 1;
  driver.render(s.scene, options);
  // The one ray hits the middle of the side facing the camera, which maps the unit square.
  ASSERT_EQ(s.mtl.uvwsSeen.size(), 1u);
  EXPECT_NEAR(s.mtl.uvwsSeen[0].x, 0.5f, 1e-5f);
  EXPECT_NEAR(s.mtl.uvwsSeen[0].y, 0.5f, 1e-5f);
  EXPECT_EQ(s.mtl.uvwsSeen[0].z, 0.0f);
}

// The host shading context carries the material id of the face hit, counted within the node's own mesh: a node
// added before it does not shift the ids.
TEST(RenderDriver, TheShadingContextGetsTheFaceMaterialId) {
  BoxScene s;
  SimpleMeshObject otherBox = SimpleMeshObject::Box(1.0f, 1.0f, 1.0f);
  INode other;
  other.SetObjectRef(&otherBox);
  Matrix3 away;
  away.SetTrans(Point3(50.0f, 0.0f, 0.0f));
  other.SetNodeTM(0, away);
  s.scene.nodes.insert(s.scene.nodes.begin(), &other);
  std::vector<int> ids;
  s.mtl.onAcquire = [&](KeloContext& rc) { ids.push_back(rc.getShadeContext()->mtlNum); };
  struct Case {
    Point3 camera;
    int id;
  } cases[] = {{Point3(0.0f, -6.0f, 0.0f), 2}, {Point3(0.0f, 6.0f, 0.0f), 3}, {Point3(0.0f, 0.0f, 6.0f), 1},
               {Point3(-6.0f, 0.0f, 0.0f), 4}};
  for (const Case& c : cases) {
    s.scene.camera.position = c.camera;
    s.scene.camera.up = c.camera.z != 0.0f ? Point3(0.0f, 1.0f, 0.0f) : Point3(0.0f, 0.0f, 1.0f);
    ids.clear();
    RenderDriver driver;
    RenderOptions options;
    options.width = options.height = 1;
    driver.render(s.scene, options);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], c.id) << c.camera.x << "," << c.camera.y << "," << c.camera.z;
  }
}

// A context set at a hit without shading it (a material's own ray through the box to its far side) gets the host
// shading context that shading the hit would give: the node, the far face's material id, the hit's point and texture
// coordinates. Set at no hit, it has none; the context shaded keeps its own throughout. The camera looks along +y at a
// point of each face inside one of its triangles, clear of the diagonal the two share, so the ray beyond the near hit
// can meet only the far face; nudged a few units in the last place or a few thousandths either way, it gets the same
// answers.
TEST(RenderDriver, AContextSetAtAHitGetsItsHostShadingContext) {
  const auto ulpsAway = [](float v, int ulps) {
    for (int i = 0; i < std::abs(ulps); ++i)
      v = std::nextafter(v, ulps > 0 ? FLT_MAX : -FLT_MAX);
    return v;
  };
  constexpr float x = 0.3f, z = -0.2f;  // on both faces the diagonal is x = z
  const struct {
    float x, z;
  } aims[] = {{x, z},
              {ulpsAway(x, 4), z},
              {ulpsAway(x, -4), z},
              {x, ulpsAway(z, 4)},
              {x, ulpsAway(z, -4)},
              {x + 0.003f, z},
              {x - 0.003f, z},
              {x, z + 0.003f},
              {x, z - 0.003f}};
  for (const auto& aim : aims) {
    SCOPED_TRACE(testing::Message() << aim.x << "," << aim.z);
    BoxScene s;
    s.scene.camera.position = Point3(aim.x, -6.0f, aim.z);
    s.scene.camera.target = Point3(aim.x, 0.0f, aim.z);
    int checked = 0;
    s.mtl.onAcquire = [&](KeloContext& rc) {
      ShadeContext* own = rc.getShadeContext();
      ASSERT_NE(own, nullptr);
      KeloContext* beyond = rc.newContinuationContext(0);
      beyond->rayMin = rc.hitDist;
      beyond->skipPrimitiveId = rc.primitiveId;
      RayRecord hit;
      ASSERT_TRUE(rc.renderer->getCore()->trace(*beyond, hit));
      for (int again = 0; again < 2; ++again) {
        beyond->setHit(hit);
        ShadeContext* sc = beyond->getShadeContext();
        ASSERT_NE(sc, nullptr);
        EXPECT_EQ(sc->ClassID(), Class_ID(KeloShadeContext::classIdA, KeloShadeContext::classIdB));
        EXPECT_EQ(static_cast<KeloShadeContext*>(sc)->context, beyond);
        EXPECT_EQ(sc->Node(), &s.node);
        EXPECT_EQ(sc->mtlNum, 3) << "the +y side";
        EXPECT_EQ(sc->backFace, TRUE);
        EXPECT_NEAR(sc->P().x, aim.x, 1e-5f);
        EXPECT_NEAR(sc->P().y, 1.0f, 1e-5f);
        EXPECT_NEAR(sc->P().z, aim.z, 1e-5f);
        // The +y side's u runs up z and its v along x.
        const Point3 uvw = sc->UVW(1);
        EXPECT_EQ(uvw, Point3(beyond->uvw.x, beyond->uvw.y, beyond->uvw.z));
        EXPECT_NEAR(uvw.x, 0.5f * (aim.z + 1.0f), 1e-5f);
        EXPECT_NEAR(uvw.y, 0.5f * (aim.x + 1.0f), 1e-5f);
      }
      EXPECT_EQ(rc.getShadeContext(), own);
      EXPECT_EQ(own->mtlNum, 2);
      beyond->setHit(RayRecord());
      EXPECT_EQ(beyond->getShadeContext(), nullptr);
      rc.releaseContinuationContext(beyond);
      ++checked;
    };
    RenderDriver driver;
    RenderOptions options;
    options.width = options.height = 1;
    driver.render(s.scene, options);
    EXPECT_EQ(checked, 1);
  }
}

TEST(RenderDriver, EveryRenderThreadHasItsOwnIndexBelowTheThreadCount) {
  BoxScene s;
  RenderDriver driver;
  RenderOptions options;
  options.width = options.height = 64;
  options.threads = 4;
  driver.render(s.scene, options);
  const int threads = int(s.mtl.bsdfs.size());
  ASSERT_GE(threads, 1);
  for (int index : s.mtl.threadsSeen) {
    EXPECT_GE(index, 0);
    EXPECT_LT(index, threads);
  }
}

TEST(RenderDriver, AnAbortStopsTheRenderButStillEndsIt) {
  BoxScene s;
  RenderDriver driver;
  driver.core().getProgress()->setAbort(1);
  RenderOptions options;
  RenderedImage image;
  // The abort is cleared when a render starts: abort from within, at the first shading point.
  struct AbortingLight : TestLight {
    KeloProgress* progress;
    explicit AbortingLight(KeloProgress* p) : progress(p) {}
    int sample(const TracePoint&, Vector&, double&, Color&) const override {
      progress->setAbort(1);
      return 0;
    }
  };
  s.scene.lights.push_back(std::make_shared<AbortingLight>(driver.core().getProgress()));
  options.threads = 1;
  image = driver.render(s.scene, options);
  EXPECT_EQ(image.aborted, 1);
  EXPECT_LT(image.cameraRays, 64 * 48);
  EXPECT_EQ(s.mtl.calls.back(), "renderEnd");
}

// The box's side towards the camera has channel 1 running from its lower left corner along x and z, and the ends
// of the map channels, 0 and 99, running the other way round; hits answer them through the host shade context,
// with a footprint from the pixel, and the node converts them to object space.
TEST(RenderDriver, HitsAnswerTheirNodesTextureCoordinatesAndObjectSpace) {
  BoxScene s;
  Mesh mesh = s.box.GetMesh();
  const int swappedChannels[] = {0, 99};
  for (int channel : swappedChannels) {
    mesh.setMapSupport(channel);
    mesh.setNumMapVerts(channel, mesh.getNumMapVerts(1));
    for (int k = 0; k < mesh.getNumMapVerts(1); ++k) {
      const UVVert& uv = mesh.tVerts[size_t(k)];
      mesh.mapVerts(channel)[k] = UVVert(uv.y, uv.x, float(channel));
    }
    for (int f = 0; f < mesh.getNumFaces(); ++f) mesh.mapFaces(channel)[f] = mesh.tvFace[size_t(f)];
  }
  SimpleMeshObject box(std::move(mesh));
  s.node.SetObjectRef(&box);
  const Point3 offset(0.0f, 0.0f, 0.5f);
  Matrix3 tm;
  tm.SetTrans(offset);
  s.node.SetNodeTM(0, tm);
  int checked = 0;
  s.mtl.onAcquire = [&](KeloContext& rc) {
    ASSERT_NE(rc.instance, nullptr);
    auto* conversion = static_cast<ObjectShadeInstance*>(rc.instance->getInterface(0x77915061));
    ASSERT_NE(conversion, nullptr);
    const Vector p = conversion->pointToObject(rc, rc.hitPoint.toVector());
    EXPECT_NEAR(p.z, float(rc.hitPoint.z) - offset.z, 1e-5f);
    EXPECT_EQ(conversion->vectorToObject(rc, Vector(0, 0, 1)), Vector(0, 0, 1));
    if (std::fabs(p.y + 1.0f) > 1e-4f)
      return;
    ShadeContext& sc = *rc.getShadeContext();
    const Point3 uvw = sc.UVW(1), duvw = sc.DUVW(1);
    EXPECT_NEAR(uvw.x, 0.5f * (p.x + 1.0f), 1e-4f);
    EXPECT_NEAR(uvw.y, 0.5f * (p.z + 1.0f), 1e-4f);
    EXPECT_NEAR(duvw.x, 0.5f * std::max(std::fabs(rc.dPdx.x), std::fabs(rc.dPdy.x)), 1e-5f);
    EXPECT_NEAR(duvw.y, 0.5f * std::max(std::fabs(rc.dPdx.z), std::fabs(rc.dPdy.z)), 1e-5f);
    EXPECT_GT(duvw.x, 0.0f);
    for (int channel : swappedChannels) {
      const Point3 swapped = sc.UVW(channel);
      EXPECT_NEAR(swapped.x, uvw.y, 1e-6f) << channel;
      EXPECT_NEAR(swapped.y, uvw.x, 1e-6f) << channel;
      EXPECT_NEAR(swapped.z, float(channel), 1e-4f) << channel;
    }
    EXPECT_EQ(sc.UVW(2), Point3()) << "a channel the mesh lacks";
    ++checked;
  };
  RenderDriver driver;
  RenderOptions options;
  options.threads = 1;
  driver.render(s.scene, options);
  EXPECT_GT(checked, 100);
}

// A slab above the camera's line of sight lies between the box's side towards the camera and a light falling at 45
// degrees; its material's transparency dims the light on both of the slab's faces. A renderer material answers
// through its BSDF, a host material without a renderer part by its own transparency.
TEST(RenderDriver, ShadowsLetThroughWhatTransparentMaterialsPass) {
  enum Slab { none, rendererMaterial, hostMaterial };
  const auto litSide = [](Slab kind, float slabTransparency) {
    BoxScene s;
    s.scene.lights = {std::make_shared<DirectionalLight>(Vector(0.0f, 1.0f, -1.0f), Color(1.0f))};
    RecordingMtl slabMtl;
    slabMtl.transparency = Color(slabTransparency);
    slabMtl.hostOnly = kind == hostMaterial;
    SimpleMeshObject slab = SimpleMeshObject::Box(4.0f, 8.0f, 0.1f);
    INode slabNode;
    slabNode.SetObjectRef(&slab);
    slabNode.SetMtl(&slabMtl);
    Matrix3 tm;
    tm.SetTrans(Point3(0.0f, -4.0f, 3.0f));
    slabNode.SetNodeTM(0, tm);
    if (kind != none)
      s.scene.nodes.push_back(&slabNode);
    RenderDriver driver;
    RenderOptions options;
    options.width = options.height = 1;
    return driver.render(s.scene, options).at(0, 0).r;
  };
  const float unshadowed = litSide(none, 0.0f);
  EXPECT_NEAR(unshadowed, std::sqrt(0.5f), 1e-4f);
  for (Slab kind : {rendererMaterial, hostMaterial}) {
    SCOPED_TRACE(kind);
    EXPECT_NEAR(litSide(kind, 0.5f), 0.25f * unshadowed, 1e-6f);
    EXPECT_NEAR(litSide(kind, 1.0f), unshadowed, 1e-6f);
    EXPECT_EQ(litSide(kind, 0.0f), 0.0f);
  }
}

// A scene of one node: the object under the material, scaled evenly.
RenderScene sceneOfOne(INode& node, GeomObject& object, Mtl& mtl, float scale) {
  node.SetObjectRef(&object);
  node.SetMtl(&mtl);
  Matrix3 tm;
  tm.Scale(Point3(scale, scale, scale));
  node.SetNodeTM(0, tm);
  RenderScene scene;
  scene.nodes.push_back(&node);
  return scene;
}

// A unit sphere scaled small and large, lit by a point light: wherever the surface faces the light the shadow ray
// leaves it unhindered, so each pixel is the Lambert value of its hit (no speckles of self-shadow). Light and
// camera scale with the sphere.
TEST(RenderDriver, ScaledSpheresShowNoSelfShadowSpeckles) {
  for (const float scale : {1e-3f, 1.0f, 1e3f}) {
    SCOPED_TRACE(scale);
    RecordingMtl mtl;
    SimpleMeshObject sphere = SimpleMeshObject::Sphere(1.0f, 48);
    INode node;
    RenderScene scene = sceneOfOne(node, sphere, mtl, scale);
    scene.camera.position = Point3(0.0f, -4.0f * scale, 0.0f);
    const TracePoint light(-3.0 * scale, -4.0 * scale, 3.0 * scale);
    const double intensity = 10.0 * double(scale) * scale;
    scene.lights.push_back(std::make_shared<PointLight>(light, Color(float(intensity))));
    scene.settings.diffuseSamples = 0;
    // The unshadowed value of each camera hit whose surface and shading normal both face the light well.
    std::map<std::pair<int, int>, float> expected;
    mtl.onAcquire = [&](KeloContext& rc) {
      if (rc.rayKind != RAY_CAMERA)
        return;
      const Vector toLight = light - rc.hitPoint;
      const Vector l = normalize(toLight);
      const float cosine = dot(l, rc.normal);
      if (cosine > 0.2f && dot(l, rc.geomNormal) > 0.2f)
        expected[{rc.pixelX, rc.pixelY}] = float(intensity / toLight.lengthSqr()) * cosine;
    };
    RenderDriver driver;
    RenderOptions options;
    options.width = 40;
    options.height = 30;
    const RenderedImage image = driver.render(scene, options);
    EXPECT_GT(expected.size(), 150u);
    int speckles = 0;
    for (const auto& [pixel, value] : expected)
      if (std::fabs(image.at(pixel.first, pixel.second).r - value) > 1e-3f * value)
        ++speckles;
    EXPECT_EQ(speckles, 0);
  }
}

// Every wall of a closed box glows E and reflects a share R of the light it gets: with two diffuse bounces every
// pixel inside sees E (1 + R + R^2) exactly, at any scale; a ray leaking out through an edge or corner would bring
// in the bright environment.
TEST(RenderDriver, AWhiteFurnaceInAClosedBoxMatchesTheAnalyticValue) {
  constexpr float glow = 0.5f, reflectance = 0.5f;
  struct GlowingWall : RecordingMtl {
    GlowingWall() { hostOnly = true; }
    void Shade(ShadeContext& sc) override {
      const Color gathered = static_cast<KeloShadeContext&>(sc).context->getDiffuseIllumination();
      sc.out.c = ::Color(glow + reflectance * gathered.r, glow + reflectance * gathered.g,
                         glow + reflectance * gathered.b);
      sc.out.t = ::Color(0.0f, 0.0f, 0.0f);
    }
  };
  for (const float scale : {1e-3f, 1.0f, 1e3f}) {
    SCOPED_TRACE(scale);
    GlowingWall walls;
    SimpleMeshObject box = SimpleMeshObject::Box(2.0f, 2.0f, 2.0f);
    INode node;
    RenderScene scene = sceneOfOne(node, box, walls, scale);
    // From inside, looking at a corner with a wide view, so edges and corners fill much of the image.
    scene.camera.position = Point3(-0.3f * scale, -0.4f * scale, -0.2f * scale);
    scene.camera.target = Point3(scale, scale, scale);
    scene.camera.fov = 1.6f;
    scene.environment = Color(10.0f);
    scene.settings.maxDiffuseDepth = 2;
    scene.settings.diffuseSamples = 12;
    RenderDriver driver;
    RenderOptions options;
    options.width = 16;
    options.height = 12;
    const RenderedImage image = driver.render(scene, options);
    const float analytic = glow * (1.0f + reflectance + reflectance * reflectance);
    int off = 0;
    for (const AColor& pixel : image.pixels)
      if (std::fabs(pixel.r - analytic) > 1e-4f)
        ++off;
    EXPECT_EQ(off, 0);
  }
}

// A mesh with faces whose corners are not all in it or not all finite still renders its good faces; the bad ones
// are told in one line of the log.
TEST(RenderDriver, BadFacesAreSkippedAndLogged) {
  struct FaultyMesh : GeomObject {
    Mesh mesh;
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
      return REF_SUCCEED;
    }
    Mesh* GetRenderMesh(TimeValue, INode*, View&, BOOL& needDelete) override {
      needDelete = FALSE;
      return &mesh;
    }
  } faulty;
  faulty.mesh.verts = {Point3(-2, 0, -2), Point3(2, 0, -2), Point3(0, 0, 2), Point3(std::nanf(""), 0, 0)};
  faulty.mesh.faces.resize(3);
  faulty.mesh.faces[0].setVerts(0, 1, 9);
  faulty.mesh.faces[1].setVerts(0, 1, 3);
  faulty.mesh.faces[2].setVerts(0, 1, 2);
  BoxScene s;
  s.node.SetObjectRef(&faulty);
  RenderDriver driver;
  RenderOptions options;
  options.width = options.height = 1;
  EXPECT_NEAR(driver.render(s.scene, options).at(0, 0).r, 1.0f, 1e-4f);
  EXPECT_EQ(driver.core().getRayServer().skippedFaceCount(), 2);
  const std::vector<std::string> lines = driver.core().getLog()->lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("2 faces skipped") != std::string::npos; }),
            1);
}

// A light switched off for the frame lights nothing: the renderer asks it neither for the direct light at the
// camera's hits nor for a sampler at the bounces. Switched on, it is asked for both. Inside a grey room the floor is
// lit and the walls, which the light only grazes, show its light bounced off the floor.
TEST(RenderDriver, ALightThatIsOffIsNeverAsked) {
  for (const BOOL on : {TRUE, FALSE}) {
    SCOPED_TRACE(on ? "on" : "off");
    OverheadLight light;
    light.on = on;
    INode lightNode, roomNode;
    lightNode.SetObjectRef(&light);
    SimpleMeshObject room = SimpleMeshObject::Box(4.0f, 4.0f, 4.0f);
    roomNode.SetObjectRef(&room);
    RenderScene scene;
    scene.nodes.push_back(&roomNode);
    scene.lightNodes.push_back(&lightNode);
    scene.camera.position = Point3(0.0f, -1.5f, 0.0f);
    scene.camera.target = Point3(0.0f, 2.0f, 0.0f);
    scene.camera.fov = 0.5f;  // the far wall alone
    scene.settings.diffuseSamples = 4;
    RenderDriver driver;
    RenderOptions options;
    options.width = options.height = 4;
    options.threads = 2;
    const RenderedImage image = driver.render(scene, options);
    float brightest = 0.0f;
    for (const AColor& pixel : image.pixels)
      brightest = std::max(brightest, pixel.g);
    EXPECT_EQ(brightest > 0.0f, bool(on)) << "the far wall, lit by bounces only";
    EXPECT_EQ(light.directAsked.load() > 0, bool(on));
    EXPECT_EQ(light.samplersAsked.load() > 0, bool(on));
  }
}

}  // namespace
}  // namespace KUtils

namespace KUtils {
namespace {

// An environment texture that shows the ray's direction and records the sun-disc weight it was shaded with.
class DirectionTexture : public Texmap {
 public:
  std::mutex lock;
  std::vector<float> weights;
  int updates = 0;

  ::AColor EvalColor(ShadeContext& sc) override {
    EXPECT_EQ(sc.ClassID(), Class_ID(KeloShadeContext::classIdA, KeloShadeContext::classIdB));
    {
      std::lock_guard<std::mutex> guard(lock);
      weights.push_back(static_cast<KeloShadeContext&>(sc).context->sunDiscWeight);
    }
    const Point3 v = sc.VectorTo(sc.V(), REF_WORLD);
    return ::AColor(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), 1.0f);
  }
  Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
  void Update(TimeValue, Interval&) override { ++updates; }
  void Reset() override {}
  ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

// The log's lines that count the camera samples that were not finite.
std::vector<std::string> droppedSampleLines(RenderDriver& driver) {
  std::vector<std::string> found;
  for (const std::string& line : driver.core().getLog()->lines())
    if (line.find("camera samples counted as black") != std::string::npos)
      found.push_back(line);
  return found;
}

// The picture holds no value that is not finite. Around a lit box, rays that miss see an environment that is NaN or
// infinite: those samples count as black, the box's pixels stay as they are and one line of the log counts the
// samples, as does the image. An environment at the largest float sums beyond the floats in every pixel, and a colour
// mapper scales that further: the pixels stay at the largest float.
TEST(RenderDriver, APictureHoldsOnlyFiniteValues) {
  const float inf = std::numeric_limits<float>::infinity();
  RenderOptions options;
  options.width = 8;
  options.height = 6;
  options.threads = 2;
  BoxScene finite;
  RenderDriver finiteDriver;
  const RenderedImage expected = finiteDriver.render(finite.scene, options);
  EXPECT_TRUE(droppedSampleLines(finiteDriver).empty()) << "no line when every sample is finite";
  EXPECT_EQ(expected.nonFiniteSamples, 0);
  int missed = 0;
  for (const AColor& p : expected.pixels)
    missed += p.a == 0.0f;
  ASSERT_GT(missed, 0);
  ASSERT_LT(missed, 48);
  for (const Color environment : {Color(NAN, 0.5f, 0.5f), Color(inf), Color(0.5f, -inf, 0.5f)}) {
    SCOPED_TRACE(testing::Message() << environment.r << " " << environment.g << " " << environment.b);
    BoxScene s;
    s.scene.environment = environment;
    RenderDriver driver;
    const RenderedImage image = driver.render(s.scene, options);
    ASSERT_EQ(image.pixels.size(), expected.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i)
      EXPECT_EQ(image.pixels[i], expected.pixels[i].a == 0.0f ? AColor() : expected.pixels[i]) << i;
    EXPECT_EQ(image.nonFiniteSamples, missed);
    EXPECT_EQ(droppedSampleLines(driver),
              std::vector<std::string>{"Render: " + std::to_string(missed) +
                                       " of 48 camera samples counted as black for a value that is not a finite "
                                       "number"});
  }

  struct Brightening : KeloColorMapper {
    Color mapColor(const Color& c) const override { return c * 4.0f; }
  } brightening;
  RenderScene bright;
  bright.environment = Color(FLT_MAX);
  bright.settings.samplesPerPixel = 4;
  for (KeloColorMapper* mapper : {static_cast<KeloColorMapper*>(nullptr), static_cast<KeloColorMapper*>(&brightening)}) {
    options.colorMapper = mapper;
    RenderDriver driver;
    const RenderedImage image = driver.render(bright, options);
    for (const AColor& p : image.pixels)
      ASSERT_EQ(p, AColor(FLT_MAX, FLT_MAX, FLT_MAX, 0.0f));
    EXPECT_TRUE(droppedSampleLines(driver).empty());
    EXPECT_EQ(image.nonFiniteSamples, 0);
  }
}

TEST(RenderDriver, RaysThatMissShowTheHostsEnvironmentTexture) {
  DirectionTexture sky;
  RenderScene scene;  // nothing in it: every camera ray misses
  scene.environmentMap = &sky;
  scene.camera.position = Point3(0.0f, -6.0f, 0.0f);
  RenderDriver driver;
  RenderOptions options;
  options.width = 9;
  options.height = 9;
  options.threads = 2;
  const RenderedImage image = driver.render(scene, options);
  EXPECT_EQ(sky.updates, 1);
  // The centre looks along +y.
  EXPECT_NEAR(image.at(4, 4).g, 1.0f, 1e-3f);
  EXPECT_LT(image.at(4, 4).r, 0.01f);
  EXPECT_GT(image.at(0, 4).r, 0.2f);
  // No light sampling competes with the camera's rays: a light seen in the environment shows in full.
  ASSERT_EQ(sky.weights.size(), 81u);
  for (float w : sky.weights)
    EXPECT_EQ(w, 1e18f);
}

}  // namespace
}  // namespace KUtils

namespace KUtils {
namespace {

// An owner of a default map at one prepass rate, writing down the renderer's calls.
struct PrepassOwner : IrradianceMapOwner {
  IrradianceMap* newIrradianceMap() override {
    calls.push_back("new");
    IrradianceMap* map = newDefaultIrradianceMap();
    IrradianceMapSettings settings;
    settings.setInt(IrradianceMapSettings::minRateWord, -1);
    settings.setInt(IrradianceMapSettings::maxRateWord, 0);
    map->init(threads, settings, 1);
    return map;
  }
  void deleteIrradianceMap(IrradianceMap* map) override {
    calls.push_back("delete");
    deleteDefaultIrradianceMap(map);
  }
  void prepassBegin(IrradianceMap*) override { calls.push_back("prepassBegin"); }
  void prepassEnd(IrradianceMap*) override { calls.push_back("prepassEnd"); }
  void finalPassBegin(IrradianceMap** location) override {
    calls.push_back("finalPassBegin");
    (*location)->finishPrepass(0x7fff);
  }
  int prepassOnly() override { return 0; }
  int threads = 0;
  std::vector<std::string> calls;
};

// A material that asks for a prepass renders the scene in prepass mode first, one level per rate its map wants
// (-1: half the image's size; 0: its size), then the final image; the registration ends with the render.
TEST(RenderDriver, APrepassRunsWhenAMaterialAsksForItAndEndsWithTheRender) {
  for (const bool requested : {true, false}) {
    BoxScene s;
    PrepassOwner owner;
    int handle = -2;
    s.mtl.onRenderBegin = [&](KeloRenderer& r) {
      owner.threads = r.getNumThreads();
      handle = r.getCore()->registerIrradianceMapOwner(&owner);
      r.getCore()->settings().prepassRequested = requested ? 1 : 0;
    };
    std::map<int, int> acquiresByPass;
    s.mtl.onAcquire = [&](KeloContext& rc) {
      EXPECT_EQ(rc.flags, RC_CAMERA);
      ++acquiresByPass[rc.passMode];
    };
    RenderDriver driver;
    RenderOptions options;
    options.width = options.height = 8;
    options.threads = 2;
    const RenderedImage image = driver.render(s.scene, options);
    int boxPixels = 0;
    for (const AColor& p : image.pixels)
      boxPixels += p.a > 0.0f ? 1 : 0;
    ASSERT_GT(boxPixels, 0);
    EXPECT_EQ(acquiresByPass[PASS_FINAL], boxPixels);
    KeloContext rc;
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(driver.core().getIrradianceMap(rc, handle), nullptr);
    if (requested) {
      // The half-size level sees a quarter of the box's pixels, the full-size level all of them.
      EXPECT_EQ(acquiresByPass[PASS_PREPASS], boxPixels / 4 + boxPixels);
      const std::vector<std::string> expected = {"new", "prepassBegin", "prepassEnd", "finalPassBegin", "delete"};
      EXPECT_EQ(owner.calls, expected);
    } else {
      EXPECT_EQ(acquiresByPass.count(PASS_PREPASS), 0u);
      EXPECT_TRUE(owner.calls.empty());
    }
  }
}

}  // namespace
}  // namespace KUtils
