#include "lights/ies/ies_light_desc.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>

#include "lights/ies/kelo_ies.h"
#include "lights/ies/param_ids.h"
#include "lights/ies/test_profiles.h"
#include "platform/kelocore/test_lambert.h"

using namespace KUtils;

namespace {

constexpr float pi = 3.14159265f;
// A power whose light, spread evenly over the sphere, gives an irradiance of 1 at distance 2 (physical scale 1500).
constexpr float unitAtTwo = 1500.0f * 16.0f * pi;

// Lets nothing through, and notes the light of the last shadow ray it stopped (the ray's context is the parent of
// the one the renderer shades the occluder in).
struct Opaque : SurfaceShader {
  void shade(KeloContext& rc) override { rc.resultColor = KUtils::Color(0.0f); }
  KUtils::Color shadowTransparency(KeloContext& rc) override {
    castBy = rc.parent ? rc.parent->castingLight : nullptr;
    return KUtils::Color(0.0f);
  }
  const KRenderLight* castBy = nullptr;
};

Matrix3 at(const Point3& position) {
  Matrix3 tm;
  tm.SetTrans(position);
  return tm;
}

// An IES light node over the origin and one shading point, lit through the light's descriptor.
struct IESScene {
  KeloIES* ies = new KeloIES();
  INode node;
  KeloCore core;
  KeloRenderer renderer{core, 2};
  KeloContext rc;
  TestLambert lambert;
  Opaque opaque;
  KeloIESObjLightDesc* desc = nullptr;

  explicit IESScene(const std::string& profileText = "", const Matrix3& tm = at(Point3(0.0f, 0.0f, 2.0f))) {
    node.SetObjectRef(ies);
    node.SetNodeTM(0, tm);
    ies->pblock->SetValue(pb_shadow_bias, 0, 0.0f);
    if (!profileText.empty())
      ies->pblock->SetValue(pb_ies_file, 0, iesTest::writeFile("desc", "profile.ies", profileText).c_str());
    ies->pblock->SetValue(pb_power, 0, unitAtTwo);
  }
  ~IESScene() {
    if (desc)
      desc->DeleteThis();
    ies->DeleteThis();
  }
  IESScene(const IESScene&) = delete;
  IESScene& operator=(const IESScene&) = delete;

  KeloIESObjLightDesc& update() {
    if (!desc)
      desc = static_cast<KeloIESObjLightDesc*>(ies->CreateLightDesc(&node));
    RenderGlobalContext rgc;
    desc->Update(0, RendContext(), &rgc, TRUE, TRUE);
    return *desc;
  }
  // An opaque floor of the half-plane x < edge at height z.
  void addHalfPlane(float edge, float z) {
    TriangleMesh wall;
    wall.vertices = {Vector(-100.0f, -100.0f, z), Vector(edge, -100.0f, z), Vector(edge, 100.0f, z),
                     Vector(-100.0f, 100.0f, z)};
    wall.faces = {0, 1, 2, 0, 2, 3};
    wall.shader = &opaque;
    core.getRayServer().addMesh(wall);
  }
  void setPoint(const Vector& p, const Vector& n) {
    rc.renderer = &renderer;
    rc.hit = 1;
    rc.hitPoint = TracePoint(p);
    rc.normal = rc.geomNormal = rc.diffuseNormal = n;
    lambert.n = n;
  }
  KUtils::Color lightAt(const Vector& p, const Vector& n = Vector(0.0f, 0.0f, 1.0f)) {
    core.getRayServer().build();
    setPoint(p, n);
    return desc->getDirectLight(rc, lambert);
  }
};

TEST(IESLight, UserRotationsTurnTheProfilesAxis) {
  const struct {
    float x, y, z;
    Vector axis, xImage;
  } cases[] = {
      {0, 0, 0, Vector(0, 0, -1), Vector(1, 0, 0)},   {90, 0, 0, Vector(0, -1, 0), Vector(1, 0, 0)},
      {0, 90, 0, Vector(-1, 0, 0), Vector(0, 0, -1)}, {0, 0, 90, Vector(0, 0, -1), Vector(0, 1, 0)},
      {90, 90, 0, Vector(-1, 0, 0), Vector(0, -1, 0)},
  };
  const Matrix identity(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
    const Matrix m = applyUserRotations(identity, c.x, c.y, c.z);
    for (const auto& [v, image] : {std::pair(Vector(0, 0, -1), c.axis), std::pair(Vector(1, 0, 0), c.xImage)}) {
      const Vector w = v * m;
      EXPECT_NEAR(w.x, image.x, 1e-6f);
      EXPECT_NEAR(w.y, image.y, 1e-6f);
      EXPECT_NEAR(w.z, image.z, 1e-6f);
    }
  }
  IESScene s;
  s.ies->pblock->SetValue(pb_rotation_x, 0, 90.0f);
  const Vector axis = s.update().localToWorld.transformVector(Vector(0, 0, -1));
  EXPECT_NEAR(axis.y, -1.0f, 1e-6f) << "the descriptor's frame turns the same way";
}

TEST(IESLight, IntensityFactorDividesThePowerByTheLumensOrFourPiSquared) {
  const struct {
    float power, lumens, metres, scale, factor;
  } cases[] = {
      {1700, 0, 1, 1500, 1700.0f / 39.47842f * pi / 1500.0f},
      {1700, -1, 1, 1500, 1700.0f / 39.47842f * pi / 1500.0f},
      {1700, 1000, 1, 1500, 1.7f * pi / 1500.0f},
      {100, 1000, 0.01f, 1, 0.1f * pi * 1e4f},
  };
  for (const auto& c : cases) EXPECT_NEAR(iesIntensityFactor(c.power, c.lumens, c.metres, c.scale), c.factor,
                                          1e-6f * c.factor);
}

// The factors follow their formulas to the last bit at common scales whose inverse no float holds exactly: the
// renderer's (1 / m^2) k pi / s and the viewports' power / 4 pi^2 pi / m^2 / s.
TEST(IESLight, IntensitiesDivideByTheSquareOfTheScale) {
  for (const float m : {0.9144f, 1000.0f, 0.001f, 0.0254f})
    for (const float power : {1700.0f, 123.4f, 5.0f})
      for (const float lumens : {0.0f, 1000.0f, 333.0f}) {
        SCOPED_TRACE(testing::Message() << m << " m per unit, power " << power << ", lumens " << lumens);
        const float k = lumens > 0.0f ? power / lumens : power / 39.47842f;
        EXPECT_EQ(iesIntensityFactor(power, lumens, m, 1500.0f), 1.0f / (m * m) * k * pi / 1500.0f);
        EXPECT_EQ(iesViewportIntensity(power, m, 1500.0f), power / 39.47842f * pi / (m * m) / 1500.0f);
      }
}

TEST(IESLight, WithoutAProfileTheLightIsIsotropicWithTheFluxOfItsPower) {
  IESScene s;
  s.update();
  EXPECT_FALSE(s.desc->profile->hasTable());
  EXPECT_NEAR(s.lightAt(Vector()).g, 1.0f, 1e-5f);
  // Twice the squared distance, at 45 degrees.
  EXPECT_NEAR(s.lightAt(Vector(2.0f, 0.0f, 0.0f)).g, 0.5f * std::sqrt(0.5f), 1e-5f);
  // The host's environment light level tints every light.
  RenderGlobalContext rgc;
  rgc.globalLightLevel = ::Color(1.0f, 0.5f, 0.0f);
  s.desc->Update(0, RendContext(), &rgc, TRUE, TRUE);
  const KUtils::Color tinted = s.lightAt(Vector());
  EXPECT_NEAR(tinted.g, 0.5f, 1e-5f);
  EXPECT_EQ(tinted.b, 0.0f);
}

TEST(IESLight, TheLuminousShapeWithoutOccludersMatchesThePoint) {
  IESScene s(iesTest::uniformProfile(1000.0f, -0.2f));
  s.ies->pblock->SetValue(pb_shape_subdivs, 0, 6);
  s.update();
  ASSERT_EQ(s.desc->useLightShape, 1);
  const KUtils::Color shape = s.lightAt(Vector(0.5f, 0.0f, 0.0f));
  s.ies->pblock->SetValue(pb_use_light_shape, 0, FALSE);
  s.update();
  const KUtils::Color point = s.lightAt(Vector(0.5f, 0.0f, 0.0f));
  EXPECT_GT(point.g, 0.0f);
  EXPECT_NEAR(shape.g, point.g, 0.01f * point.g);
}

TEST(IESLight, AHalfPlaneUnderTheShapesCentreHoldsBackHalfItsLight) {
  // The rectangle's x follows the stratified sample value; the disc's angle a free one, so it agrees less closely.
  const struct {
    const char* name;
    float width, length;
    int subdivs;
    float tolerance;
  } cases[] = {{"rectangle", 1.0f, 1.0f, 16, 0.01f}, {"disc", -1.0f, 0.0f, 32, 0.05f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IESScene s(iesTest::uniformProfile(1000.0f, c.width, c.length));
    s.ies->pblock->SetValue(pb_shape_subdivs, 0, c.subdivs);
    s.update();
    const float open = s.lightAt(Vector()).g;
    s.addHalfPlane(0.0f, 1.0f);
    const float half = s.lightAt(Vector()).g;
    EXPECT_NEAR(half / open, 0.5f, c.tolerance);
    s.ies->pblock->SetValue(pb_cast_shadows, 0, FALSE);
    s.update();
    EXPECT_NEAR(s.lightAt(Vector()).g, open, 1e-4f * open) << "no shadows cast";
  }
}

TEST(IESLight, APointShapedProfileGivesHardShadowsWithTheShapeSwitchedOn) {
  IESScene s(iesTest::uniformProfile(1000.0f));
  s.update();
  EXPECT_EQ(s.ies->pblock->GetInt(pb_use_light_shape, 0), 1);
  EXPECT_EQ(s.desc->useLightShape, 0);
  s.addHalfPlane(0.1f, 1.0f);
  EXPECT_EQ(s.lightAt(Vector()).g, 0.0f);
  EXPECT_EQ(s.opaque.castBy, static_cast<const KRenderLight*>(s.desc)) << "the shadow ray knows its light";
}

// A file whose table breaks after its header lights as no file does: its lumens scale no table.
TEST(IESLight, AFileThatFailsAfterItsHeaderLightsAsWithoutAProfile) {
  IESScene s("TILT=NONE\n1 1000 1 2 1 1 2 0 0 0\n1 1 0\n0 180\n0\n100 oops\n");
  s.update();
  ASSERT_FALSE(s.desc->profile->hasTable());
  EXPECT_FLOAT_EQ(s.desc->profile->totalLumens, 1000.0f) << "the header stays";
  EXPECT_NEAR(s.lightAt(Vector()).g, 1.0f, 1e-5f);
}

// Cases where the light brings nothing, each black and never NaN.
TEST(IESLight, DarkCases) {
  const struct {
    const char* name;
    std::function<void(IESScene&)> set;
    Vector point, normal;
  } cases[] = {
      {"cutoff above the light", [](IESScene& s) { s.ies->pblock->SetValue(pb_cutoff, 0, 1.5f); }, Vector(),
       Vector(0, 0, 1)},
      {"facing away", [](IESScene&) {}, Vector(), Vector(0, 0, -1)},
      {"black colour", [](IESScene& s) { s.ies->pblock->SetValue(pb_color, 0, ::Color(0, 0, 0)); }, Vector(),
       Vector(0, 0, 1)},
      {"node scaled to nothing", [](IESScene& s) { s.node.SetNodeTM(0, Matrix3(Point3(), Point3(), Point3(),
                                                                            Point3(0, 0, 2))); },
       Vector(), Vector(0, 0, 1)},
      {"at the light's centre", [](IESScene&) {}, Vector(0, 0, 2), Vector(0, 0, 1)},
      {"disabled", [](IESScene& s) { s.ies->SetUseLight(FALSE); }, Vector(), Vector(0, 0, 1)},
      {"master scale 0", [](IESScene&) { HostControl::SetMasterScale(0.0); }, Vector(), Vector(0, 0, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IESScene s;
    c.set(s);
    s.update();
    HostControl::SetMasterScale(1.0);
    const KUtils::Color light = s.lightAt(c.point, c.normal);
    EXPECT_EQ(light.r, 0.0f);
    EXPECT_EQ(light.g, 0.0f);
    EXPECT_EQ(light.b, 0.0f);
  }
  // A node scaled to nothing emits no photons either.
  IESScene s;
  s.node.SetNodeTM(0, Matrix3(Point3(), Point3(), Point3(), Point3(0, 0, 2)));
  s.update();
  PhotonContext pc(&s.renderer, 1);
  s.desc->emitPhoton(pc, 1.0f);
  EXPECT_EQ(pc.started, 0);
  EXPECT_EQ(pc.power.g, 0.0f);
}

// The light's colour over its mean, and its photons' power, at any size of the colour: a grey whose channels sum
// beyond the floats lights as a grey of 1 does, and a colour whose mean underflows a float keeps its hue. One whose
// mean is tiny, with channels of both signs, has a quotient beyond the floats: the light is black and its photons
// carry no power, not an infinite one.
TEST(IESLight, AColourIsOverItsMeanAtAnySize) {
  const auto lit = [](const ::Color& c) {
    IESScene s;
    s.ies->pblock->SetValue(pb_color, 0, c);
    s.update();
    PhotonContext pc(&s.renderer, 1);
    s.desc->emitPhoton(pc, 1.0f);
    return std::pair<KUtils::Color, KUtils::Color>(s.desc->colour, pc.power);
  };
  const auto white = lit(::Color(1.0f, 1.0f, 1.0f));
  ASSERT_GT(white.first.g, 0.0f);
  ASSERT_GT(white.second.g, 0.0f);
  for (const float grey : {1.2e38f, 3e38f, FLT_MAX})
    EXPECT_EQ(lit(::Color(grey, grey, grey)), white) << grey;
  const auto red = lit(::Color(1e-45f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(red.first.r, 3.0f * white.first.r);
  EXPECT_EQ(red.first.g, 0.0f);
  EXPECT_EQ(red.first.b, 0.0f);
  // A colour whose mean lies below the normal floats lights as its normal-sized twin.
  for (const auto& [tiny, twin] : {std::pair{::Color(1.4e-45f, 1.4e-45f, 0.0f), ::Color(1.0f, 1.0f, 0.0f)},
                                   {::Color(1e-40f, 0.0f, 0.0f), ::Color(1.0f, 0.0f, 0.0f)}})
    EXPECT_EQ(lit(tiny), lit(twin)) << tiny.r << " " << tiny.g;
  EXPECT_EQ(lit(::Color(1.0f, -1.0f, 1e-40f)), std::make_pair(KUtils::Color(0.0f), KUtils::Color(0.0f)));
}

TEST(IESLight, PhotonsLeaveOverTheSphereWithTheProfilesIntensity) {
  // The beam turned to shine along +x.
  IESScene s(iesTest::beamProfile());
  s.ies->pblock->SetValue(pb_rotation_y, 0, -90.0f);
  s.update();
  Vector sum;
  int lit = 0;
  const int count = 4000;
  for (int i = 0; i < count; ++i) {
    PhotonContext pc(&s.renderer, uint64_t(i) + 1);
    pc.flags = PHOTON_WANTS_DENSITIES;
    s.desc->emitPhoton(pc, 0.5f);
    ASSERT_EQ(pc.started, 1);
    EXPECT_NEAR(pc.dir.length(), 1.0f, 1e-5f);
    EXPECT_EQ(pc.origin.toVector().z, 2.0f);
    sum = sum + pc.dir;
    if (pc.power.g > 0.0f) {
      ++lit;
      EXPECT_GT(pc.dir.x, std::cos(30.5f * pi / 180.0f)) << "only inside the beam";
    }
    EXPECT_EQ(pc.densities[1], 0.5f);
  }
  EXPECT_LT((sum / float(count)).length(), 0.05f) << "uniform over the sphere";
  // The cone of 30 degrees holds (1 - cos 30) / 2 of the sphere.
  EXPECT_NEAR(float(lit) / count, (1.0f - std::cos(30.0f * pi / 180.0f)) / 2.0f, 0.015f);
}

TEST(IESLight, TheRenderersLightLoopSamplesTheSameLight) {
  IESScene s(iesTest::uniformProfile(1000.0f, -0.5f));
  s.update();
  s.addHalfPlane(0.0f, 1.0f);
  const KUtils::Color direct = s.lightAt(Vector(0.1f, 0.0f, 0.0f));
  LightSampler* sampler = s.desc->newLightSampler(s.rc);
  ASSERT_NE(sampler, nullptr);
  EXPECT_EQ(sampler->getNumSamples(), 0) << "the light names no count of its own";
  const KUtils::Color looped = sampler->eval(s.rc, s.lambert, 64);
  EXPECT_NEAR(looped.g, direct.g, 0.05f * direct.g);
  s.desc->deleteLightSampler(s.rc, sampler);
  EXPECT_EQ(s.desc->newLightSampler(s.rc), sampler) << "given back to its pool as the element that holds it";
  s.desc->deleteLightSampler(s.rc, nullptr);
  s.rc.threadIndex = 2;
  EXPECT_EQ(s.desc->newLightSampler(s.rc), nullptr) << "a thread without a pool";
}

TEST(IESLight, TwoThreadsTakingTheirFirstSamplerMakeThePoolsOnce) {
  for (int round = 0; round < 20; ++round) {
    IESScene s;
    s.update();
    std::atomic<int> ready{0};
    LightSampler* taken[2] = {};
    auto take = [&](int thread) {
      KeloContext rc;
      rc.renderer = &s.renderer;
      rc.threadIndex = thread;
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      taken[thread] = s.desc->newLightSampler(rc);
      s.desc->deleteLightSampler(rc, taken[thread]);
    };
    std::thread a(take, 0), b(take, 1);
    a.join();
    b.join();
    EXPECT_EQ(s.desc->poolCount(), 2);
    EXPECT_NE(taken[0], nullptr);
    EXPECT_NE(taken[1], nullptr);
    EXPECT_NE(taken[0], taken[1]);
  }
}

}  // namespace
