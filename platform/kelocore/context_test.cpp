/*
 * Tests the shading context's shadow transmission, light loop, diffuse illumination and
 * continuation contexts against tiny scenes. ShadowScene holds a core whose ray server gets
 * squares at chosen heights, each with a counting see-through shader, and a receiver context at
 * the origin facing up. Each test adds geometry and lights, then asks the receiver. The counters
 * on SeeThroughSurface and CountingLight let tests check both the colour returned and how the code
 * got it: how many hits were shaded, and which light path was taken. receiver() builds the ray
 * server, so geometry goes in before its first call.
 */
#include <kelocore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/kelocore/test_lambert.h"

namespace KUtils {
namespace {

// A surface of one transparency that counts the shadow rays asking it.
struct SeeThroughSurface : SurfaceShader {
  explicit SeeThroughSurface(const Color& t) : transparency(t) {}
  void shade(KeloContext& rc) override { rc.resultColor = Color(0.0f); }
  // Every shadow ray reaching this surface is counted, so tests can tell how many hits the shadow
  // code shaded, not just what it returned.
  Color shadowTransparency(KeloContext& rc) override {
    ++calls;
    // A shadow ray's hit is shaded with its textures (a light-cache context would make the flakes opaque).
    EXPECT_EQ(rc.rayKind, RAY_SHADOW);
    EXPECT_EQ(rc.flags & RC_NO_TEXTURES, 0);
    EXPECT_EQ(rc.hit, 1);
    return transparency;
  }
  Color transparency;
  int calls = 0;
};

// The square [-1, 1]^2 at height z.
TriangleMesh squareAt(float z, SurfaceShader* shader) {
  TriangleMesh mesh;
  mesh.vertices = {Vector(-1.0f, -1.0f, z), Vector(1.0f, -1.0f, z), Vector(1.0f, 1.0f, z), Vector(-1.0f, 1.0f, z)};
  // The two triangles split the square along a diagonal. Both are wound counter-clockwise seen
  // from above, which the continuation test relies on when it expects an upward normal.
  mesh.faces = {0, 1, 2, 0, 2, 3};
  mesh.shader = shader;
  return mesh;
}

// Shades an analytic surface's hits with a surface shader.
struct ShaderPart : Shadeable {
  explicit ShaderPart(SurfaceShader& s) : shader(s) {}
  void fullShade(KeloContext& rc) override { shader.shade(rc); }
  Color shadowTransparency(KeloContext& rc) override { return shader.shadowTransparency(rc); }
  SurfaceShader& shader;
};

// A ball that a ray crosses twice; each crossing is a hit.
struct Ball : GenericPrimitive {
  Vector centre;
  float radius = 1.0f;
  // This solves |o + t d - c|^2 = r^2 assuming a unit direction: b is (o - c)·d and disc is the
  // quarter discriminant.
  int intersect(RayRecord& ray) const override {
    const double ox = ray.origin.x - centre.x, oy = ray.origin.y - centre.y, oz = ray.origin.z - centre.z;
    const double b = ox * ray.dir.x + oy * ray.dir.y + oz * ray.dir.z;
    const double disc = b * b - (ox * ox + oy * oy + oz * oz - double(radius) * radius);
    if (disc < 0.0)
      return 0;
    // The nearer root within [tMin, tHit) wins. A ray stepping on from just past the near crossing
    // therefore finds the far one, which is the second hit a shadow ray must pass.
    for (const double t : {-b - std::sqrt(disc), -b + std::sqrt(disc)})
      if (t >= ray.tMin && t < ray.tHit) {
        ray.tHit = t;
        return 1;
      }
    return 0;
  }
  void setIntersectionData(const RayRecord& ray, HitRecord& hit) const override {
    // Point minus centre has length radius, so this is a unit normal only for the default radius
    // of one.
    hit.normal = hit.geomNormal = pointAlong(ray.origin, ray.dir, ray.tHit).toVector() - centre;
  }
  Shadeable* getShadeable() const override { return shadeable; }
  Shadeable* shadeable = nullptr;
};

// The transmission from the origin straight up to a light at height 10, through squares at the given heights.
struct ShadowScene {
  KeloCore core;
  std::vector<std::unique_ptr<SeeThroughSurface>> surfaces;

  // Each square gets its own shader, owned by surfaces so it outlives the mesh that points at it.
  void addSquare(float z, const Color& transparency) {
    surfaces.push_back(std::make_unique<SeeThroughSurface>(transparency));
    core.getRayServer().addMesh(squareAt(z, surfaces.back().get()));
  }

  // The point at the origin facing up, with the scene built.
  KeloContext& receiver() {
    // The ray server is built here, so squares and primitives must be added before this call.
    core.getRayServer().build();
    rc.renderer = &renderer;
    // hit and an upward normal make the origin a surface point, so shadow rays from it leave
    // upwards.
    rc.hit = 1;
    rc.normal = rc.geomNormal = Vector(0.0f, 0.0f, 1.0f);
    return rc;
  }

  // Distance 10 ends the shadow ray at the light, so anything above height 10 is never reached.
  Color transmission() { return receiver().traceShadow(Vector(0.0f, 0.0f, 1.0f), 10.0); }

  int shadingCalls() const {
    int calls = 0;
    for (const auto& s : surfaces)
      calls += s->calls;
    return calls;
  }

  // Declared after core, so core is already constructed when the renderer takes it.
  KeloRenderer renderer{core, 1};
  KeloContext rc;
};

TEST(ShadowRays, TakeTheTransparencyOfWhatTheyPassThrough) {
  struct Square {
    float z;
    Color transparency;
  };
  const Color half(0.5f);
  // Two half squares give 0.5 × 0.5 = 0.25. A square passing 1e-5 falls under the 1e-4 cut-off and
  // counts as opaque. A square at 12 lies past the ray's end at 10.
  const struct {
    const char* what;
    std::vector<Square> squares;
    Color expected;
  } cases[] = {
      {"nothing in the way", {}, Color(1.0f)},
      {"a half-transparent square", {{5.0f, half}}, half},
      {"an opaque square", {{5.0f, Color(0.0f)}}, Color(0.0f)},
      {"two half-transparent squares", {{3.0f, half}, {6.0f, half}}, Color(0.25f)},
      {"a coloured square", {{5.0f, Color(1.0f, 0.5f, 0.0f)}}, Color(1.0f, 0.5f, 0.0f)},
      {"an opaque square behind a transparent one", {{3.0f, half}, {6.0f, Color(0.0f)}}, Color(0.0f)},
      {"a square letting almost nothing through", {{5.0f, Color(1e-5f)}}, Color(0.0f)},
      {"a square beyond the light", {{12.0f, Color(0.0f)}}, Color(1.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scene per case keeps squares and shading counts from earlier cases out.
    ShadowScene scene;
    for (const Square& s : c.squares)
      scene.addSquare(s.z, s.transparency);
    const Color t = scene.transmission();
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(t[channel], c.expected[channel], 1e-6f);
  }
}

TEST(ShadowRays, StopAtTheFirstOpaqueHitWithoutShadingMore) {
  ShadowScene scene;
  for (float z : {2.0f, 4.0f, 6.0f, 8.0f})
    scene.addSquare(z, Color(0.0f));
  EXPECT_EQ(scene.transmission(), Color(0.0f));
  // One shading only: the hit the occlusion query reports already gives zero, so the squares
  // behind it are never shaded.
  EXPECT_EQ(scene.shadingCalls(), 1);
}

TEST(ShadowRays, PassBothCrossingsOfAnAnalyticSurface) {
  ShadowScene scene;
  SeeThroughSurface glass(Color(0.5f));
  Ball ball;
  ball.centre = Vector(0.0f, 0.0f, 5.0f);
  ShaderPart glassPart(glass);
  // Hits on the ball reach glass through ShaderPart, the Shadeable the primitive hands out.
  ball.shadeable = &glassPart;
  scene.core.getRayServer().registerPrimitive(&ball, nullptr, scene.core.getRayServer().newPrimitiveId());
  const Color t = scene.transmission();
  // The ray crosses the ball at heights 4 and 6, each passing 0.5, so 0.25 results. This holds
  // only because an analytic hit is not skipped on the next step.
  EXPECT_NEAR(t.r, 0.25f, 1e-6f);
}

TEST(ShadowRays, DimTheReflectedLightAndAreNotCastForLightThatIsNotReflected) {
  ShadowScene scene;
  scene.addSquare(5.0f, Color(0.5f));
  scene.core.addLight(std::make_shared<DirectionalLight>(Vector(0.0f, 0.0f, -1.0f), Color(2.0f)));
  TestLambert facingTheLight(Vector(0.0f, 0.0f, 1.0f));
  // The directional light of 2, halved by the square, gives 1.
  EXPECT_EQ(scene.receiver().evalLights(facingTheLight), Color(1.0f));
  const int calls = scene.shadingCalls();
  // The lit case traced shadow rays through the square; the facing-away case must add none.
  EXPECT_GT(calls, 0);
  TestLambert facingAway(Vector(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(scene.receiver().evalLights(facingAway), Color(0.0f));
  EXPECT_EQ(scene.shadingCalls(), calls) << "no shadow ray for a light the surface reflects nothing of";
}

}  // namespace
}  // namespace KUtils

namespace KUtils {
namespace {

// A light from straight above that answers the light loop and counts how it was asked. Its sampler's samples come
// from two directions: straight up for u below one half, else tilted towards +x.
struct CountingLight : LightInstance, LightSampler {
  // lit is what lightsSurface answers; with 0 the light loop skips this light at any depth.
  int directCalls = 0, samplerCalls = 0, released = 0, lit = 1;
  Color directLight(const KeloContext&, BRDFSampler&) override {
    ++directCalls;
    return Color(1.0f);
  }
  LightSampler* newLightSampler(const KeloContext&) override {
    ++samplerCalls;
    // The light is its own sampler, so a release counts only when this same object comes back.
    return this;
  }
  void releaseLightSampler(const KeloContext&, LightSampler* s) override { released += s == this; }
  int lightsSurface(const KeloContext&) const override { return lit; }

  int getNumSamples() override { return 1; }
  KeloContext* startSampling(const KeloContext& rc, BRDFSampler&, float& key, int& flags) override {
    key = 1.0f;
    flags = EVAL_DIFFUSE;
    return rc.newContext(RAY_SHADOW, Color(1.0f), 8, rc.normal);
  }
  float sampleDirection(const KeloContext&, KeloContext& ray, float u) override {
    // Up for u below one half, else 45 degrees towards +x; the unbounded rayMax lets the shadow
    // ray run through the whole scene.
    ray.rayDir = u < 0.5f ? Vector(0.0f, 0.0f, 1.0f) : normalize(Vector(1.0f, 0.0f, 1.0f));
    ray.rayMax = 1e18;
    return 1.0f;
  }
  void fillSample(const KeloContext&, const KeloContext& ray, LightSample& sample) override {
    // The shadow ray's transparency result is the blocked part, so one minus it is what passes; 2
    // is the unshadowed light.
    const Color passed = Color(1.0f) - ray.resultTransparency;
    sample.unshadowedColor = Color(2.0f);
    sample.color = passed * sample.unshadowedColor;
    sample.dir = ray.rayDir;
  }
  double getMaxDistance() override { return 1e18; }
  void getDensities(const KeloContext&, float& a, float& b) override { a = b = 1.0f; }
};

TEST(LightLoop, AsksEachLightItselfAtTheCamerasHitsAndItsSamplerDeeper) {
  ShadowScene scene;
  auto light = std::make_shared<CountingLight>();
  scene.core.addLight(light);
  TestLambert lambert(Vector(0.0f, 0.0f, 1.0f));
  KeloContext& rc = scene.receiver();
  // At depth 0 the light's directLight answers once and no sampler is made.
  EXPECT_EQ(rc.evalLights(lambert), Color(1.0f));
  EXPECT_EQ(light->directCalls, 1);
  EXPECT_EQ(light->samplerCalls, 0);
  // Any diffuse depth makes the hit deeper, so one sample of the light's sampler is taken and the
  // sampler is released.
  rc.diffuseDepth = 1;
  const Color sampled = rc.evalLights(lambert);
  EXPECT_EQ(light->samplerCalls, 1);
  EXPECT_EQ(light->released, 1);
  EXPECT_EQ(light->directCalls, 1);
  // One sample: straight up (2) or tilted (2 cos 45 degrees).
  EXPECT_TRUE(std::fabs(sampled.r - 2.0f) < 1e-5f || std::fabs(sampled.r - std::sqrt(2.0f)) < 1e-5f) << sampled.r;
  // With lit 0 neither path is asked, at depth 1 or 0, so directCalls stays 1.
  light->lit = 0;
  EXPECT_EQ(rc.evalLights(lambert), Color(0.0f)) << "a light whose exclusion list leaves the surface out";
  rc.diffuseDepth = 0;
  EXPECT_EQ(rc.evalLights(lambert), Color(0.0f));
  EXPECT_EQ(light->directCalls, 1);
}

TEST(LightLoop, SamplerSamplesTraceTheirShadowRays) {
  // A square above the point blocks the straight-up samples; the tilted ones pass beside it.
  ShadowScene scene;
  scene.addSquare(5.0f, Color(0.0f));
  CountingLight light;
  TestLambert lambert(Vector(0.0f, 0.0f, 1.0f));
  KeloContext& rc = scene.receiver();
  // The up samples hit the opaque square. The tilted ones reach x = 5 at height 5, beside the
  // square, and give 2 cos 45° = √2 each. With the samples shared evenly, the average is 0.5 √2.
  const Color lit = light.eval(rc, lambert, 64);
  EXPECT_NEAR(lit.r, 0.5f * std::sqrt(2.0f), 1e-4f);
}

TEST(DiffuseIllumination, CarriesNoDirectLight) {
  ShadowScene scene;
  scene.core.addLight(std::make_shared<DirectionalLight>(Vector(0.0f, 0.0f, -1.0f), Color(2.0f)));
  scene.core.environment().setConstant(Color(0.0f));
  KeloContext& rc = scene.receiver();
  // The ray comes down onto the surface, so the normal stays +z and the cosine rays go up.
  rc.rayDir = Vector(0.0f, 0.0f, -1.0f);
  // Diffuse rays see only the scene or a black environment, so the directional light adds nothing.
  EXPECT_EQ(rc.getDiffuseIllumination(), Color(0.0f));
  scene.core.environment().setConstant(Color(0.25f));
  const Color sky = rc.getDiffuseIllumination();
  // Every ray escapes to a constant sky of 0.25, so the average is 0.25.
  EXPECT_NEAR(sky.g, 0.25f, 1e-6f);
}

// A ray up from the origin through squares at heights 1 and 3: the trace answers the first hit unshaded, and the
// continuation context goes on from there to the second.
TEST(ContinuationContext, TracesOnBeyondTheHitWithoutShading) {
  ShadowScene scene;
  scene.addSquare(1.0f, Color(0.0f));
  scene.addSquare(3.0f, Color(0.0f));
  KeloContext& rc = scene.receiver();
  rc.rayOrigin = TracePoint(0.2, 0.1, 0.0);
  rc.rayDir = rc.rayDirCopy = Vector(0.0f, 0.0f, 1.0f);
  rc.reflectionDepth = 2;
  RayRecord first;
  // core.trace finds the hit without shading it; setHit then fills the hit data from the record.
  ASSERT_TRUE(scene.core.trace(rc, first));
  rc.setHit(first);
  EXPECT_NEAR(rc.hitDist, 1.0, 1e-6);
  EXPECT_EQ(rc.hitSide, 1);  // the squares face up: the ray comes from below

  // The continuation keeps rc's depth, origin and range. Moving rayMin to the first hit and
  // skipping its primitive lets the second square be found from the same origin.
  KeloContext* next = rc.newContinuationContext(0);
  EXPECT_EQ(next->reflectionDepth, 2);
  EXPECT_EQ(next->rayDir, rc.rayDir);
  next->rayMin = rc.hitDist;
  next->skipPrimitiveId = rc.primitiveId;
  RayRecord second;
  ASSERT_TRUE(scene.core.trace(*next, second));
  next->setHit(second);
  EXPECT_NEAR(next->hitDist, 3.0, 1e-6);
  EXPECT_NEAR(next->hitPoint.z, 3.0, 1e-6);
  EXPECT_EQ(next->normal, Vector(0.0f, 0.0f, 1.0f));
  // Release clears hit and channel writer only on this context's own continuation, the one
  // newContinuationContext hands out again.
  rc.releaseContinuationContext(next);
  EXPECT_EQ(next->hit, 0);
  // Neither trace nor setHit shaded a square.
  EXPECT_EQ(scene.shadingCalls(), 0);

  // Nothing beyond the second square.
  next = rc.newContinuationContext(0);
  // From the origin at height 0, rayMin 3.5 lies past the upper square, so nothing is found and
  // setHit with an empty record clears hit.
  next->rayMin = 3.5;
  RayRecord none;
  EXPECT_FALSE(scene.core.trace(*next, none));
  next->setHit(none);
  EXPECT_EQ(next->hit, 0);
}

}  // namespace
}  // namespace KUtils
