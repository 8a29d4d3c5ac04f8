// The library's two classes in renders: a normal map in the car paint's bump slot turns the shading of a flat quad
// towards its tilt, and a baked quad shows its target's displacement as colours.
#include <gtest/gtest.h>

#include <hostsdk.h>
#include <host/library_loader.h>
#include <host/simple_mesh_object.h>
#include <kelorender/render_driver.h>
#include <platform/host/test_texmap.h>

#include <memory>
#include <string>

#include "carpaint/test_library_car_paint.h"
#include "vectordispl/class_descs.h"
#include "vectordispl/param_ids.h"

namespace {

struct Deleter {
  void operator()(Animatable* a) const { a->DeleteThis(); }
};

// The square [-1, 1] x [-1, 1] facing +z, its texture coordinates running from 0 to 1 along x and y; the corners
// rise by heightPerU times u.
Mesh square(float heightPerU = 0.0f) {
  Mesh mesh;
  for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
    mesh.verts.push_back(Point3(2.0f * u - 1.0f, 2.0f * v - 1.0f, heightPerU * u));
    mesh.tVerts.push_back(UVVert(u, v, 0.0f));
  }
  mesh.faces.resize(2);
  mesh.faces[0].setVerts(0, 1, 2);
  mesh.faces[1].setVerts(0, 2, 3);
  mesh.setMapSupport(1);
  mesh.tvFace[0].setTVerts(0, 1, 2);
  mesh.tvFace[1].setTVerts(0, 2, 3);
  return mesh;
}

// The square seen head-on from +z, image x along world x, lit by a light travelling along `light`.
KUtils::RenderedImage render(INode& node, KUtils::Vector light) {
  KUtils::RenderScene scene;
  scene.nodes.push_back(&node);
  scene.camera.position = Point3(0.0f, 0.0f, 4.0f);
  scene.camera.up = Point3(0.0f, 1.0f, 0.0f);
  scene.lights.push_back(std::make_shared<KUtils::DirectionalLight>(light, KUtils::Color(3.0f)));
  scene.settings.diffuseSamples = 0;
  KUtils::RenderDriver driver;
  KUtils::RenderOptions options;
  options.width = options.height = 17;
  options.threads = 2;
  return driver.render(scene, options);
}

TEST(VecDisplRender, ABakedQuadShowsItsTargetsDisplacement) {
  std::unique_ptr<Mtl, Deleter> bake(static_cast<Mtl*>(vectorDisplBakeClassDesc.Create(FALSE)));
  SimpleMeshObject surface(square()), target(square(0.5f));
  INode node, targetNode;
  node.SetObjectRef(&surface);
  node.SetMtl(bake.get());
  targetNode.SetObjectRef(&target);
  bake->GetParamBlock(0)->SetValue(pb_target_geometry, 0, &targetNode);
  const KUtils::RenderedImage image = render(node, KUtils::Vector(0.0f, 0.0f, -1.0f));
  // Red and green stay at no displacement; blue rises with u, from 0.5 at u = 0 to 1 at u = 1, 0.75 in the middle.
  float previous = 0.0f;
  for (int x = 4; x <= 12; ++x) {
    const KUtils::AColor c = image.at(x, 8);
    EXPECT_NEAR(c.r, 0.5f, 1e-4f) << x;
    EXPECT_NEAR(c.g, 0.5f, 1e-4f) << x;
    EXPECT_GT(c.b, previous) << x;
    EXPECT_GT(c.b, 0.5f) << x;
    EXPECT_LT(c.b, 1.0f) << x;
    previous = c.b;
  }
  EXPECT_NEAR(image.at(8, 8).b, 0.75f, 1e-3f);
  // Off the quad: the background.
  EXPECT_EQ(image.at(0, 0).b, 0.0f);
}

TEST(VecDisplRender, ANormalMapInTheCarPaintsBumpSlotTurnsItsShading) {
  LibraryLoader loader;
  std::string error;
  ASSERT_NE(loader.Load(KELOCARPAINT_PATH, error), nullptr) << error;
  std::unique_ptr<Mtl, Deleter> paint(newPlainLibraryCarPaint(loader));
  ASSERT_NE(paint, nullptr);
  IParamBlock2* paintBlock = paint->GetParamBlock(0);
  paintBlock->SetValue(pb_texmap_base_bump_multiplier, 0, 100.0f);

  SimpleMeshObject surface(square());
  INode node;
  node.SetObjectRef(&surface);
  node.SetMtl(paint.get());
  // Light from the +x side.
  const KUtils::Vector light = KUtils::normalize(KUtils::Vector(-1.0f, 0.0f, -1.0f));
  const KUtils::RenderedImage flat = render(node, light);

  // Normals tilting from -u at u = 0 to +u at u = 1: the -x side turns away from the light, the +x side towards it.
  auto* normalMap = static_cast<Texmap*>(normalMapClassDesc.Create(FALSE));
  normalMap->SetSubTexmap(0, new RampTexmap(AColor(0.0f, 0.5f, 1.0f, 1.0f), AColor(1.0f, 0.5f, 1.0f, 1.0f)));
  ASSERT_TRUE(paintBlock->SetValue(pb_texmap_base_bump, 0, normalMap));
  const KUtils::RenderedImage bumped = render(node, light);

  const float flatLeft = flat.at(5, 8).r, flatRight = flat.at(11, 8).r;
  EXPECT_NEAR(flatLeft, flatRight, 0.02f * flatRight);
  EXPECT_LT(bumped.at(5, 8).r, 0.8f * flatLeft);
  EXPECT_GT(bumped.at(11, 8).r, 1.1f * flatRight);
  // In the middle the map is flat.
  EXPECT_NEAR(bumped.at(8, 8).r, flat.at(8, 8).r, 0.02f * flat.at(8, 8).r);
  paint.reset();
}

}  // namespace
