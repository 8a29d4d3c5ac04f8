/*
 * Checks that SceneDescription keeps a scene through a Save and Load round trip, refuses damaged
 * scene files, and turns a loaded scene into a RenderableScene for the picture or the bake view.
 * The Raw structs hold a small valid scene in the order and byte layout the file uses. loadRaw
 * writes them as chunks inside one outer chunk and hands the reader to Load, so each damage case
 * changes one field of an otherwise loadable scene. The render checks build a RenderableScene and
 * look at its nodes, lights, camera, objects and error text.
 */
#include "tools/kelohost/scene_description.h"

#include <gtest/gtest.h>

#include <host/chunk_file.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

// The scene description's data as the file holds it, written chunk by chunk so that each field can be damaged.
struct RawLight {
  // 0 loads as the valid default; the damage cases take 1 as a directional light, which then needs
  // a non-zero vector, and 7 as an unknown kind.
  std::int32_t kind = 0;
  float vector[3] = {1.0f, 2.0f, 3.0f};
  float color[3] = {1.0f, 1.0f, 1.0f};
};
// One node chunk: a name chunk, then bodies copies of the body record (kind, size, segments,
// twelve transform floats, material slot), then one chunk per object slot.
struct RawNode {
  // 0 is a sphere here, as the segment and radius cases show; 1 makes it a box and 5 is unknown.
  std::int32_t kind = 0;
  float size[3] = {1.0f, 1.0f, 1.0f};
  std::int32_t segments = 16;
  // Four rows of three: the identity's axes, then a zero translation; rows[9] is the translation's
  // x.
  float rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::int32_t materialSlot = 0;
  // Exactly one body chunk loads; 0 and 2 are both refused.
  int bodies = 1;
  std::vector<std::int32_t> objectSlots;  // one object chunk each
};
struct RawHostLight {
  std::int32_t slot = 0;
  // The last row puts the light at z = 10; slot 0 is the one slot the default scene has.
  float rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10};
  float target[3] = {0.0f, 0.0f, 0.0f};
};
struct RawScene {
  bool writeSlots = true;
  // One material slot, so 0 is the only valid slot index and 1 is the first beyond it in the
  // damage cases.
  std::int32_t slots = 1;
  bool writeCamera = true;
  // Ten floats of four bytes; 36 cuts the field of view off.
  ULONG cameraBytes = 40;
  // Position (0, -5, 0), target at the origin, up (0, 0, 1) and field of view 0.8, in the order
  // the damage cases and the rendered camera position read them.
  float camera[10] = {0.0f, -5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.8f};
  std::vector<RawLight> lights = {RawLight()};
  std::vector<RawNode> nodes = {RawNode()};
  std::vector<std::int32_t> exposureSlots;  // one exposure chunk each
  std::vector<std::int32_t> environmentMapSlots;  // one environment texture chunk each
  std::vector<RawHostLight> hostLights;
  std::vector<std::int32_t> bakeNodes;  // one bake node chunk each
  std::vector<std::int32_t> cameraObjectSlots;  // one camera object chunk each
};

// One chunk of exactly the given bytes; the count the writer reports is not looked at.
void writeBytes(ChunkFileWriter& writer, USHORT id, const void* data, ULONG bytes) {
  ULONG written = 0;
  writer.BeginChunk(id);
  writer.Write(data, bytes, &written);
  writer.EndChunk();
}

// The outer chunk matches the one SavesAndLoadsEveryField wraps around Save, and the reader opens
// it before Load so Load sees the scene's own chunks; IO_ERROR from the open means the bytes could
// not be read back at all.
IOResult loadRaw(const RawScene& raw, SceneDescription& scene) {
  ChunkFileWriter writer;
  writer.BeginChunk(0x2000);
  if (raw.writeSlots)
    writeBytes(writer, 0x0106, &raw.slots, sizeof raw.slots);
  if (raw.writeCamera)
    writeBytes(writer, 0x0100, raw.camera, raw.cameraBytes);
  for (const std::int32_t& slot : raw.exposureSlots)
    writeBytes(writer, 0x0107, &slot, sizeof slot);
  for (const std::int32_t& slot : raw.environmentMapSlots)
    writeBytes(writer, 0x0109, &slot, sizeof slot);
  for (const RawHostLight& light : raw.hostLights)
    writeBytes(writer, 0x0108, &light, sizeof light);
  for (const std::int32_t& node : raw.bakeNodes)
    writeBytes(writer, 0x010a, &node, sizeof node);
  for (const std::int32_t& slot : raw.cameraObjectSlots)
    writeBytes(writer, 0x010d, &slot, sizeof slot);
  for (const RawLight& light : raw.lights) {
    writer.BeginChunk(0x0102);
    ULONG written = 0;
    // Field by field, 4 + 12 + 12 = 28 bytes a light.
    writer.Write(&light.kind, 4, &written);
    writer.Write(light.vector, 12, &written);
    writer.Write(light.color, 12, &written);
    writer.EndChunk();
  }
  for (const RawNode& node : raw.nodes) {
    writer.BeginChunk(0x0103);
    writer.BeginChunk(0x0104);
    writer.WriteCString("node");
    writer.EndChunk();
    // bodies sets the count so the one-body rule can be broken both ways.
    for (int body = 0; body < node.bodies; ++body) {
      writer.BeginChunk(0x0105);
      ULONG written = 0;
      writer.Write(&node.kind, 4, &written);
      writer.Write(node.size, 12, &written);
      writer.Write(&node.segments, 4, &written);
      writer.Write(node.rows, 48, &written);
      writer.Write(&node.materialSlot, 4, &written);
      writer.EndChunk();
    }
    for (const std::int32_t& slot : node.objectSlots)
      writeBytes(writer, 0x010c, &slot, sizeof slot);
    writer.EndChunk();
  }
  writer.EndChunk();
  ChunkFileReader reader(writer.Bytes());
  if (!reader.IsOpen() || reader.OpenChunk() != IO_OK)
    return IO_ERROR;
  return scene.Load(&reader);
}

TEST(SceneDescription, SavesAndLoadsEveryField) {
  SceneDescription saved;
  saved.camera.position = Point3(1.0f, -7.0f, 2.5f);
  saved.camera.target = Point3(0.0f, 0.5f, 1.0f);
  saved.camera.up = Point3(0.0f, 0.1f, 1.0f);
  saved.camera.fov = 0.9f;
  saved.environment = KUtils::Color(0.1f, 0.2f, 0.3f);
  saved.lights = {SceneLight{SceneLight::point, Point3(1.0f, 2.0f, 3.0f), KUtils::Color(5.0f, 6.0f, 7.0f)},
                  SceneLight{SceneLight::directional, Point3(0.0f, 0.0f, -1.0f), KUtils::Color(0.5f)}};
  // Scaled, rotated axes and a translation of (3, 4, 5), so every one of the four rows must
  // survive the round trip.
  Matrix3 tm(Point3(0.0f, 2.0f, 0.0f), Point3(-1.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, 0.5f), Point3(3.0f, 4.0f, 5.0f));
  saved.nodes = {SceneNode{"ball", {SceneShape::sphere, Point3(0.75f, 0.0f, 0.0f), 24}, tm, -1},
                 SceneNode{"slab", {SceneShape::box, Point3(4.0f, 5.0f, 0.25f), 0}, Matrix3(), -1}};
  saved.bakeNode = 1;
  ChunkFileWriter writer;
  writer.BeginChunk(0x2000);
  ASSERT_EQ(saved.Save(&writer), IO_OK);
  writer.EndChunk();

  ChunkFileReader reader(writer.Bytes());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  SceneDescription loaded;
  ASSERT_EQ(loaded.Load(&reader), IO_OK);
  EXPECT_EQ(loaded.camera.position, saved.camera.position);
  EXPECT_EQ(loaded.camera.target, saved.camera.target);
  EXPECT_EQ(loaded.camera.up, saved.camera.up);
  EXPECT_EQ(loaded.camera.fov, saved.camera.fov);
  EXPECT_EQ(loaded.environment.b, 0.3f);
  ASSERT_EQ(loaded.lights.size(), 2u);
  EXPECT_EQ(loaded.lights[1].kind, SceneLight::directional);
  EXPECT_EQ(loaded.lights[0].vector, Point3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(loaded.lights[0].color.g, 6.0f);
  ASSERT_EQ(loaded.nodes.size(), 2u);
  EXPECT_EQ(loaded.nodes[0].name, "ball");
  EXPECT_EQ(loaded.nodes[0].shape.segments, 24);
  EXPECT_EQ(loaded.nodes[0].shape.size.x, 0.75f);
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(loaded.nodes[0].transform.GetRow(row), tm.GetRow(row));
  EXPECT_EQ(loaded.nodes[1].shape.kind, SceneShape::box);
  EXPECT_EQ(loaded.nodes[1].shape.size, Point3(4.0f, 5.0f, 0.25f));
  EXPECT_EQ(loaded.nodes[1].materialSlot, -1);
  EXPECT_EQ(loaded.bakeNode, 1);
  // The saved scene has no material slots, so the loaded one holds no references; the one-slot raw
  // scene below has one.
  EXPECT_EQ(loaded.NumRefs(), 0);
  // Each loaded node has a host node of its own, recorded under the handle its saved node had, for the parameters
  // that name it.
  for (size_t n = 0; n < 2; ++n) {
    // The loaded node's host pointer differs from the saved one, and the reader maps the saved
    // handle to it.
    EXPECT_NE(loaded.nodes[n].host, saved.nodes[n].host);
    EXPECT_EQ(reader.LoadedNode(saved.nodes[n].host->GetHandle()), loaded.nodes[n].host.get());
  }
}

// The baseline for DamagedDataIsRefused: without it a damage case could pass because the undamaged
// scene already failed.
TEST(SceneDescription, TheUndamagedRawSceneLoads) {
  SceneDescription scene;
  EXPECT_EQ(loadRaw(RawScene(), scene), IO_OK);
  EXPECT_EQ(scene.NumRefs(), 1);
}

// Every count, size, index and number of a hostile file is checked before the host builds anything from it.
TEST(SceneDescription, DamagedDataIsRefused) {
  // Quiet NaN, put into camera, light colour and host light fields below to exercise the
  // finite-number checks.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::function<void(RawScene&)> damage;
  } cases[] = {
      {"no material slot count", [](RawScene& s) { s.writeSlots = false; }},
      {"negative slot count", [](RawScene& s) { s.slots = -1; }},
      {"too many slots", [](RawScene& s) { s.slots = SceneDescription::maxMaterials + 1; }},
      {"no camera", [](RawScene& s) { s.writeCamera = false; }},
      {"short camera record", [](RawScene& s) { s.cameraBytes = 36; }},
      {"camera at its target", [](RawScene& s) { s.camera[1] = 0.0f; }},
      {"camera up along the view", [](RawScene& s) { s.camera[7] = 1.0f, s.camera[8] = 0.0f; }},
      {"no field of view", [](RawScene& s) { s.camera[9] = 0.0f; }},
      {"NaN in the camera", [nan](RawScene& s) { s.camera[4] = nan; }},
      {"unknown light kind", [](RawScene& s) { s.lights[0].kind = 7; }},
      {"NaN light colour", [nan](RawScene& s) { s.lights[0].color[1] = nan; }},
      {"negative light", [](RawScene& s) { s.lights[0].color[0] = -1.0f; }},
      {"directional light without direction",
       [](RawScene& s) {
         s.lights[0].kind = 1;
         s.lights[0].vector[0] = s.lights[0].vector[1] = s.lights[0].vector[2] = 0.0f;
       }},
      {"too many lights", [](RawScene& s) { s.lights.resize(SceneDescription::maxLights + 1); }},
      {"unknown shape", [](RawScene& s) { s.nodes[0].kind = 5; }},
      {"sphere of too few segments", [](RawScene& s) { s.nodes[0].segments = 3; }},
      {"sphere of too many segments", [](RawScene& s) { s.nodes[0].segments = 1 << 20; }},
      {"sphere without radius", [](RawScene& s) { s.nodes[0].size[0] = 0.0f; }},
      {"flat box", [](RawScene& s) { s.nodes[0].kind = 1, s.nodes[0].size[2] = 0.0f; }},
      {"infinite transform", [](RawScene& s) { s.nodes[0].rows[9] = std::numeric_limits<float>::infinity(); }},
      {"material slot beyond the slots", [](RawScene& s) { s.nodes[0].materialSlot = 1; }},
      {"negative material slot", [](RawScene& s) { s.nodes[0].materialSlot = -2; }},
      {"exposure control beyond the slots", [](RawScene& s) { s.exposureSlots = {1}; }},
      {"negative exposure control slot", [](RawScene& s) { s.exposureSlots = {-2}; }},
      {"environment texture beyond the slots", [](RawScene& s) { s.environmentMapSlots = {1}; }},
      {"negative environment texture slot", [](RawScene& s) { s.environmentMapSlots = {-2}; }},
      {"host light beyond the slots", [](RawScene& s) { s.hostLights = {RawHostLight{1}}; }},
      {"host light without a slot", [](RawScene& s) { s.hostLights = {RawHostLight{-1}}; }},
      {"NaN in a host light's transform", [nan](RawScene& s) { s.hostLights = {RawHostLight{0, {nan}}}; }},
      {"infinite host light target",
       [](RawScene& s) { s.hostLights = {RawHostLight{0, {}, {0.0f, 0.0f, std::numeric_limits<float>::infinity()}}}; }},
      {"too many host lights", [](RawScene& s) { s.hostLights.resize(SceneDescription::maxLights + 1); }},
      {"node object beyond the slots", [](RawScene& s) { s.nodes[0].objectSlots = {1}; }},
      {"negative node object slot", [](RawScene& s) { s.nodes[0].objectSlots = {-2}; }},
      {"node with two objects", [](RawScene& s) { s.nodes[0].objectSlots = {0, 0}; }},
      {"camera object beyond the slots", [](RawScene& s) { s.cameraObjectSlots = {1}; }},
      {"negative camera object slot", [](RawScene& s) { s.cameraObjectSlots = {-2}; }},
      {"bake node beyond the nodes", [](RawScene& s) { s.bakeNodes = {1}; }},
      {"negative bake node", [](RawScene& s) { s.bakeNodes = {-2}; }},
      {"node without body", [](RawScene& s) { s.nodes[0].bodies = 0; }},
      {"node with two bodies", [](RawScene& s) { s.nodes[0].bodies = 2; }},
      {"too many nodes", [](RawScene& s) { s.nodes.resize(SceneDescription::maxNodes + 1); }},
      {"too many triangles",
       [](RawScene& s) {
         // Ten spheres, each at maxSphereSegments, are expected to be refused as too many
         // triangles for the scene as a whole.
         s.nodes.resize(10);
         for (RawNode& node : s.nodes)
           node.segments = SceneDescription::maxSphereSegments;
       }},
  };
  // Each case starts from a fresh RawScene, so exactly one damage applies, and its what text names
  // it on failure.
  for (const auto& c : cases) {
    RawScene raw;
    c.damage(raw);
    SceneDescription scene;
    EXPECT_EQ(loadRaw(raw, scene), IO_ERROR) << c.what;
  }
}

TEST(SceneDescription, MakesNodesLightsAndCameraForTheRenderDriver) {
  SceneDescription scene;
  ASSERT_EQ(loadRaw(RawScene(), scene), IO_OK);
  RenderableScene renderable;
  std::string error;
  // The loaded slot was never filled: the node's material is missing.
  EXPECT_FALSE(scene.makeRenderable(renderable, error));
  EXPECT_EQ(error, "the material of node \"node\" is missing or is no material");
  // A failed build leaves no exposure control in the renderable.
  EXPECT_EQ(renderable.exposureControl, nullptr);
  {
    // Each scene below drops the unfilled material slot (-1) and adds one other reference to slot
    // 0, which is never filled, so each makeRenderable fails on that reference's own error.
    RawScene raw;
    raw.nodes[0].materialSlot = -1;
    raw.exposureSlots = {0};
    SceneDescription withExposure;
    ASSERT_EQ(loadRaw(raw, withExposure), IO_OK);
    EXPECT_FALSE(withExposure.makeRenderable(renderable, error));
    EXPECT_EQ(error, "the exposure control is missing or is no exposure control");
    raw.exposureSlots = {};
    raw.environmentMapSlots = {0};
    SceneDescription withSky;
    ASSERT_EQ(loadRaw(raw, withSky), IO_OK);
    EXPECT_FALSE(withSky.makeRenderable(renderable, error));
    EXPECT_EQ(error, "the environment texture is missing or is no texture");
    raw.environmentMapSlots = {};
    raw.nodes[0].objectSlots = {0};
    SceneDescription withPlane;
    ASSERT_EQ(loadRaw(raw, withPlane), IO_OK);
    EXPECT_FALSE(withPlane.makeRenderable(renderable, error));
    EXPECT_EQ(error, "the object of node \"node\" is missing or is no object");
    raw.nodes[0].objectSlots = {};
    raw.hostLights = {RawHostLight()};
    SceneDescription withSun;
    ASSERT_EQ(loadRaw(raw, withSun), IO_OK);
    EXPECT_FALSE(withSun.makeRenderable(renderable, error));
    EXPECT_EQ(error, "a light of the scene is missing or is no light");
  }

  // With no material the default scene has nothing missing and renders.
  scene.nodes[0].materialSlot = -1;
  ASSERT_TRUE(scene.makeRenderable(renderable, error)) << error;
  ASSERT_EQ(renderable.scene.nodes.size(), 1u);
  EXPECT_EQ(renderable.scene.nodes[0]->GetMtl(), nullptr);
  BOOL needDelete = FALSE;
  View view;
  auto* sphere = static_cast<GeomObject*>(renderable.objects[0].get());
  // The 16-segment sphere's render mesh is expected to hold 2 * 16 * 7 = 224 faces.
  EXPECT_EQ(sphere->GetRenderMesh(0, nullptr, view, needDelete)->getNumFaces(), 2 * 16 * 7);
  EXPECT_EQ(renderable.scene.lights.size(), 1u);
  EXPECT_EQ(renderable.scene.camera.position, Point3(0.0f, -5.0f, 0.0f));
  // The host node is given the renderable's object while the renderable lives.
  EXPECT_EQ(scene.nodes[0].host->GetObjectRef(), renderable.objects[0].get());
  // Replacing the renderable releases its objects, and the host node's object reference goes back
  // to null.
  renderable = RenderableScene();
  EXPECT_EQ(scene.nodes[0].host->GetObjectRef(), nullptr) << "the render's objects are gone";
}

// The bake view shows the bake node alone, unlit, square on its -y side, the image as wide as the bake's width and
// as high as its front side; the picture leaves it out. Every node has its object in both.
TEST(SceneDescription, TheBakeViewShowsTheBakeNodeAloneHeadOn) {
  SceneDescription scene;
  Matrix3 tm;
  tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
  // A unit sphere at the origin and a box card 2 wide, 0.5 deep and 1 high, placed at (1, 2, 3),
  // which is the bake node.
  scene.nodes = {SceneNode{"ball", {SceneShape::sphere, Point3(1.0f, 1.0f, 1.0f), 8}, Matrix3(), -1},
                 SceneNode{"card", {SceneShape::box, Point3(2.0f, 0.5f, 1.0f), 0}, tm, -1}};
  scene.lights = {SceneLight{SceneLight::point, Point3(0.0f, 0.0f, 5.0f), KUtils::Color(1.0f)}};
  scene.bakeNode = 1;
  RenderableScene picture, bake;
  std::string error;
  ASSERT_TRUE(scene.makeRenderable(picture, error, SceneView::picture)) << error;
  ASSERT_EQ(picture.scene.nodes.size(), 1u);
  // The picture leaves out the bake node, so only the ball is in it.
  EXPECT_EQ(picture.scene.nodes[0], scene.nodes[0].host.get());
  // The picture is released first, so the ball's object checked below comes from the bake build
  // alone.
  picture = RenderableScene();
  ASSERT_TRUE(scene.makeRenderable(bake, error, SceneView::bake)) << error;
  ASSERT_EQ(bake.scene.nodes.size(), 1u);
  EXPECT_EQ(bake.scene.nodes[0], scene.nodes[1].host.get());
  EXPECT_NE(scene.nodes[0].host->GetObjectRef(), nullptr);
  EXPECT_TRUE(bake.scene.lights.empty());
  EXPECT_EQ(bake.exposureControl, nullptr);
  // The target is the card's -y face: y = 2 - 0.5 / 2 = 1.75, at the card's x and z.
  EXPECT_EQ(bake.scene.camera.target, Point3(1.0f, 1.75f, 3.0f));
  EXPECT_EQ(bake.scene.camera.up, Point3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(bake.scene.camera.position.x, 1.0f);
  EXPECT_LT(bake.scene.camera.position.y, 1.75f);
  // The front side fills the width exactly.
  const float distance = 1.75f - bake.scene.camera.position.y;
  EXPECT_NEAR(distance * std::tan(0.5f * bake.scene.camera.fov), 1.0f, 1e-5f);
  EXPECT_EQ(bake.imageWidth, SceneDescription::bakeImageWidth);
  // The front side is 2 wide and 1 high, so the image is half as high as it is wide.
  EXPECT_EQ(bake.imageHeight, SceneDescription::bakeImageWidth / 2);
  scene.nodes[1].shape.kind = SceneShape::sphere;
  // Only a box can be baked; the same scene with a sphere as bake node is refused.
  EXPECT_FALSE(scene.makeRenderable(bake, error, SceneView::bake));
  EXPECT_EQ(error, "the bake node \"card\" is no box");
}

}  // namespace
