// The material rendered through the renderer, threads and prepass included.
#include <gtest/gtest.h>

#include <hostsdk.h>
#include <kelorender.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "fastsss/test_scene.h"
#include "host/simple_mesh_object.h"
#include "kelorender/render_driver.h"
#include "platform/host/test_texmap.h"

namespace {

using KUtils::Color;

// A wide, deep box seen from straight above: its top stands for a lit half-space. Directional light at angle theta
// from the normal, no indirect light, no environment. The camera stands a little off the box's axis, so that no
// pixel's ray meets the top on the diagonal its two triangles share.
struct HalfSpaceRender {
  fastsss_test::MaterialPtr material = fastsss_test::newMaterial();
  SimpleMeshObject box = SimpleMeshObject::Box(400.0f, 400.0f, 200.0f);
  INode node;
  KUtils::RenderScene scene;

  HalfSpaceRender(float theta, const Color& light) {
    node.SetObjectRef(&box);
    node.SetMtl(material.get());
    scene.nodes.push_back(&node);
    scene.camera.position = Point3(0.4f, 0.0f, 130.0f);
    scene.camera.target = Point3(0.4f, 0.0f, 0.0f);
    scene.camera.up = Point3(0.0f, 1.0f, 0.0f);
    scene.camera.fov = 0.2f;
    scene.lights.push_back(std::make_shared<KUtils::DirectionalLight>(
        KUtils::Vector(-std::sin(theta), 0.0f, -std::cos(theta)), light));
    scene.settings.diffuseSamples = 0;
    scene.settings.lightWeighting = 0;
  }

  KUtils::RenderedImage render() {
    KUtils::RenderDriver driver;
    KUtils::RenderOptions options;
    options.width = options.height = 8;
    options.threads = 3;
    return driver.render(scene, options);
  }
};

// Light L on the half-space comes back as L sd cos^(1 - r)(theta) (2 - r) / 2 with sd the shallow colour plus the
// deep colour it leaves: the naive samples all leave the lit top, and the maps hold that light everywhere.
TEST(FastSSSRender, BothAlgorithmsConvergeOnTheLitHalfSpace) {
  const Color shallow(0.5f, 0.3f, 0.1f), deep(0.2f, 0.4f, 0.6f), light(2.0f, 2.0f, 2.0f);
  const Color sd = shallow + deep * Color(0.5f, 0.7f, 0.9f);
  for (int algorithm : {kNaiveAlgorithm, kFastAlgorithm})
    for (const auto& [theta, roughness] : {std::pair{0.0f, 0.25f}, {1.0472f, 0.25f}, {0.7f, 0.8f}}) {
      HalfSpaceRender r(theta, light);
      IParamBlock2* pb = r.material->GetParamBlock(0);
      pb->SetValue(pb_shallow_color, 0, ::Color(shallow.r, shallow.g, shallow.b));
      pb->SetValue(pb_deep_color, 0, ::Color(deep.r, deep.g, deep.b));
      pb->SetValue(pb_shallow_radius, 0, 1.0f);
      pb->SetValue(pb_deep_radius, 0, 2.0f);
      pb->SetValue(pb_diffuse_roughness, 0, roughness);
      pb->SetValue(pb_subdivs, 0, 16);
      pb->SetValue(pb_algorithm, 0, algorithm);
      const KUtils::RenderedImage image = r.render();
      const Color expected =
          light * sd * (std::pow(std::cos(theta), 1.0f - roughness) * (2.0f - roughness) * 0.5f);
      // The maps keep 8 bits of each channel below the largest one's exponent.
      const float tolerance = algorithm == kFastAlgorithm ? 0.02f : 0.01f;
      for (const KUtils::AColor& p : image.pixels) {
        SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " theta " << theta << " r " << roughness);
        EXPECT_NEAR(p.r, expected.r, tolerance * expected.maxComponent());
        EXPECT_NEAR(p.g, expected.g, tolerance * expected.maxComponent());
        EXPECT_NEAR(p.b, expected.b, tolerance * expected.maxComponent());
      }
    }
}

// A bump texture of one perturbation everywhere, counting the times it is asked (from every render thread).
class CountingBump : public ConstantTexmap {
 public:
  explicit CountingBump(const Point3& perturbation) : perturbation_(perturbation) {}
  Point3 EvalNormalPerturb(ShadeContext&) override {
    ++calls;
    return perturbation_;
  }
  std::atomic<int> calls{0};

 private:
  Point3 perturbation_;
};

// With one sample per shading point, every sample leaves the lit half-space's top near its point, and the exit is lit
// as a surface of the bumped normal n' = normalise(n + b m): the texture is asked once per exit, and the picture is
// L s cos'^(1 - r) (2 - r) / 2 with cos' the cosine towards the light from n'.
TEST(FastSSSRender, TheBumpTextureBendsTheNormalAtEachExit) {
  const Color shallow(0.5f, 0.3f, 0.1f), light(2.0f, 2.0f, 2.0f);
  const float theta = 0.5f, roughness = 0.25f, multiplier = 0.4f;
  const KUtils::Vector toLight(std::sin(theta), 0.0f, std::cos(theta));
  const struct { bool bumped; Point3 perturbation; } cases[] = {{false, Point3()}, {true, Point3(0.5f, 0.0f, 0.0f)},
                                                                {true, Point3(-0.5f, 0.0f, 0.0f)}};
  for (const auto& c : cases) {
    HalfSpaceRender r(theta, light);
    IParamBlock2* pb = r.material->GetParamBlock(0);
    pb->SetValue(pb_shallow_color, 0, ::Color(shallow.r, shallow.g, shallow.b));
    pb->SetValue(pb_deep_color, 0, ::Color(0.0f, 0.0f, 0.0f));
    pb->SetValue(pb_shallow_radius, 0, 1.0f);
    pb->SetValue(pb_deep_radius, 0, 2.0f);
    pb->SetValue(pb_diffuse_roughness, 0, roughness);
    pb->SetValue(pb_subdivs, 0, 1);
    pb->SetValue(pb_algorithm, 0, int(kNaiveAlgorithm));
    pb->SetValue(pb_bump_multiplier, 0, multiplier * 100.0f);
    auto* bump = new CountingBump(c.perturbation);
    if (c.bumped)
      r.material->SetSubTexmap(kBumpSlot, bump);
    const KUtils::RenderedImage image = r.render();
    const KUtils::Vector n =
        normalize(KUtils::Vector(c.perturbation.x, c.perturbation.y, c.perturbation.z) * multiplier +
                  KUtils::Vector(0.0f, 0.0f, 1.0f));
    const Color expected =
        light * shallow * (std::pow(dot(n, toLight), 1.0f - roughness) * (2.0f - roughness) * 0.5f);
    SCOPED_TRACE(testing::Message() << "perturbation " << c.perturbation.x);
    EXPECT_EQ(bump->calls.load(), c.bumped ? image.cameraRays : 0);
    for (const KUtils::AColor& p : image.pixels) {
      EXPECT_NEAR(p.r, expected.r, 1e-4f);
      EXPECT_NEAR(p.g, expected.g, 1e-4f);
      EXPECT_NEAR(p.b, expected.b, 1e-4f);
    }
    if (!c.bumped)
      bump->DeleteThis();
  }
}

// A translucent ball lit from the side, its light map and back-scatter map filled by the prepass: the picture is the
// same, byte for byte, at every thread count and from run to run, whichever thread took which tile.
TEST(FastSSSRender, TheSameImageAtAnyThreadCountAndEveryRun) {
  auto material = fastsss_test::newMaterial();
  IParamBlock2* pb = material->GetParamBlock(0);
  pb->SetValue(pb_shallow_radius, 0, 0.5f);
  pb->SetValue(pb_deep_radius, 0, 2.0f);
  pb->SetValue(pb_back_radius, 0, 2.0f);
  pb->SetValue(pb_backscatter_depth, 0, 12.0f);
  pb->SetValue(pb_prepass_rate, 0, 0);
  SimpleMeshObject ball = SimpleMeshObject::Sphere(5.0f, 48);
  INode node;
  node.SetObjectRef(&ball);
  node.SetMtl(material.get());
  KUtils::RenderScene scene;
  scene.nodes.push_back(&node);
  scene.camera.position = Point3(0.0f, -20.0f, 3.0f);
  scene.lights.push_back(
      std::make_shared<KUtils::DirectionalLight>(KUtils::Vector(-1.0f, 0.6f, -0.3f), Color(3.0f, 2.5f, 2.0f)));
  scene.environment = Color(0.1f, 0.15f, 0.3f);
  scene.settings.diffuseSamples = 2;
  scene.settings.samplesPerPixel = 2;
  scene.settings.tileSize = 8;
  const auto render = [&](int threads) {
    KUtils::RenderDriver driver;
    KUtils::RenderOptions options;
    options.width = options.height = 40;
    options.threads = threads;
    return driver.render(scene, options).pixels;
  };
  const std::vector<KUtils::AColor> first = render(1);
  int ballPixels = 0;
  for (const KUtils::AColor& p : first)
    ballPixels += p.a > 0.0f ? 1 : 0;
  ASSERT_GT(ballPixels, 400);
  for (int run = 0; run < 3; ++run)
    for (int threads : {1, 3, 8}) {
      const std::vector<KUtils::AColor> again = render(threads);
      ASSERT_EQ(again.size(), first.size());
      EXPECT_EQ(std::memcmp(again.data(), first.data(), first.size() * sizeof(KUtils::AColor)), 0)
          << threads << " threads, run " << run;
    }
}

}  // namespace
