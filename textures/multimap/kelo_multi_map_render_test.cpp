// The multi-sub texture in a render: a box whose six sides carry material ids 1 to 6, in the base colour slot of
// the car paint loaded from its library, shows each side in its slot's colour.
#include <gtest/gtest.h>

#include <hostsdk.h>
#include <host/library_loader.h>
#include <host/simple_mesh_object.h>
#include <kelorender/render_driver.h>

#include <memory>
#include <string>

#include "carpaint/test_library_car_paint.h"
#include "textures/multimap/class_desc.h"
#include "textures/multimap/param_ids.h"

namespace {

TEST(MultiMapRender, EachSideOfABoxShowsItsSlotsColour) {
  LibraryLoader loader;
  std::string error;
  ASSERT_NE(loader.Load(KELOCARPAINT_PATH, error), nullptr) << error;
  Mtl* paint = newPlainLibraryCarPaint(loader);
  ASSERT_NE(paint, nullptr);
  std::unique_ptr<Mtl, void (*)(Mtl*)> owned(paint, [](Mtl* m) { m->DeleteThis(); });
  IParamBlock2* paintBlock = paint->GetParamBlock(0);

  auto* multi = static_cast<Texmap*>(keloMultiMapClassDesc.Create(FALSE));
  const Color sideColours[6] = {Color(0.8f, 0.1f, 0.1f), Color(0.1f, 0.8f, 0.1f), Color(0.1f, 0.1f, 0.8f),
                                Color(0.8f, 0.8f, 0.1f), Color(0.1f, 0.8f, 0.8f), Color(0.8f, 0.1f, 0.8f)};
  for (int n = 1; n <= 6; ++n) multi->GetParamBlock(0)->SetValue(slotColorParam(n), 0, sideColours[n - 1]);
  ASSERT_TRUE(paintBlock->SetValue(pb_texmap_base_color, 0, multi));

  SimpleMeshObject box = SimpleMeshObject::Box(2.0f, 2.0f, 2.0f);
  INode node;
  node.SetObjectRef(&box);
  node.SetMtl(paint);
  // The box's sides -z, +z, -y, +y, -x, +x carry material ids 0 to 5, which the texture reads as 1 to 6.
  const Point3 outward[6] = {Point3(0, 0, -1), Point3(0, 0, 1), Point3(0, -1, 0),
                             Point3(0, 1, 0),  Point3(-1, 0, 0), Point3(1, 0, 0)};
  for (int side = 0; side < 6; ++side) {
    KUtils::RenderScene scene;
    scene.nodes.push_back(&node);
    scene.camera.position = outward[side] * 6.0f;
    scene.camera.up = outward[side].z != 0.0f ? Point3(0.0f, 1.0f, 0.0f) : Point3(0.0f, 0.0f, 1.0f);
    const Point3 towards = -outward[side];
    scene.lights.push_back(std::make_shared<KUtils::DirectionalLight>(KUtils::Vector(towards.x, towards.y, towards.z),
                                                                       KUtils::Color(3.0f)));
    scene.settings.diffuseSamples = 0;
    KUtils::RenderDriver driver;
    KUtils::RenderOptions options;
    options.width = options.height = 9;
    options.threads = 2;
    const KUtils::RenderedImage image = driver.render(scene, options);
    const KUtils::AColor centre = image.at(4, 4);
    const Color expected = sideColours[side];
    // The side's colour, lit head-on: the channels keep the slot colour's proportions.
    const float scale = centre.r / expected.r;
    EXPECT_GT(scale, 0.1f) << "side " << side;
    EXPECT_NEAR(centre.g, expected.g * scale, 0.05f * scale) << "side " << side;
    EXPECT_NEAR(centre.b, expected.b * scale, 0.05f * scale) << "side " << side;
  }
  owned.reset();
}

}  // namespace
