#include "tools/kelohost/render_command.h"

#include <gtest/gtest.h>

#include <host/class_directory.h>
#include <host/library_loader.h>
#include <host/scene_file.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/host/test_temp.h"
#include "tools/kelohost/scene_description.h"

namespace {

// A small render of the built-in scene with the smallest flake maps, quick enough for a test.
RenderCommandOptions smallRender() {
  RenderCommandOptions options;
  options.flakeMapSize = kMinFlakeMapSize;
  options.width = 48;
  options.height = 27;
  options.samples = 2;
  options.threads = 2;
  // The scene's own files go beside the image, in the test's folder.
  options.outPath = HostTestPath("render-scene/demo.exr");
  return options;
}

KUtils::RenderedImage render(const RenderCommandOptions& options, KUtils::RenderedImage* bake = nullptr) {
  KUtils::RenderedImage image;
  std::ostringstream err;
  EXPECT_TRUE(renderScene(options, PLUGINS_DIR, image, err, nullptr, bake)) << err.str();
  return image;
}

bool samePixels(const KUtils::RenderedImage& a, const KUtils::RenderedImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
         std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(KUtils::AColor)) == 0;
}

TEST(RenderCommand, RendersTheBuiltInSceneAndWritesTheImageAndPreview) {
  RenderCommandOptions options = smallRender();
  options.outPath = HostTestPath("render/small.exr");
  std::filesystem::remove_all(std::filesystem::path(options.outPath).parent_path());
  std::ostringstream out, err, progress;
  ASSERT_EQ(runRenderCommand(options, PLUGINS_DIR, out, err, &progress), 0) << err.str();
  EXPECT_NE(out.str().find("Rendered 48x27 at 2 samples per pixel"), std::string::npos) << out.str();
  EXPECT_NE(progress.str().find("Rendering: 100% (24 of 24 tiles)\n"), std::string::npos) << progress.str();
  // The renderer called both materials' frame operations: each built its flake maps and told the log.
  for (const char* name : {"Car paint", "Flakes"})
    EXPECT_NE(err.str().find(std::string("renderer: Flake maps for material \"") + name + "\" take"), std::string::npos)
        << err.str();
  // The scene's exposure control replaced the renderer's colour mapper.
  EXPECT_NE(err.str().find("renderer: KeloExposureCtrl: replacing default color mapper\n"), std::string::npos)
      << err.str();
  EXPECT_GT(std::filesystem::file_size(options.outPath), 0u);
  EXPECT_GT(std::filesystem::file_size(previewPath(options.outPath)), 0u);
  // The bake card's own small render beside the picture.
  const std::string bakePath = bakeImagePath(options.outPath);
  EXPECT_NE(out.str().find("Baked 128x128: " + bakePath + ", " + previewPath(bakePath) + "\n"), std::string::npos)
      << out.str();
  EXPECT_GT(std::filesystem::file_size(bakePath), 0u);
  EXPECT_GT(std::filesystem::file_size(previewPath(bakePath)), 0u);

  const KUtils::RenderedImage image = render(smallRender());
  ASSERT_EQ(image.pixels.size(), 48u * 27u);
  // The top corners see the sky: a daylight sky, blue over red, exposed for the sunlit scene.
  EXPECT_EQ(image.at(0, 0).a, 0.0f);
  EXPECT_GT(image.at(0, 0).b, image.at(0, 0).r);
  EXPECT_GT(image.at(0, 0).g, 0.05f);
  EXPECT_LT(image.at(0, 0).b, 1.0f);
  EXPECT_EQ(image.at(24, 26).a, 1.0f);
  EXPECT_GT(image.at(24, 26).r, 0.1f);
}

TEST(RenderCommand, TheSameImageWhateverTheThreadCount) {
  RenderCommandOptions one = smallRender(), many = smallRender();
  one.threads = 1;
  many.threads = 5;
  EXPECT_TRUE(samePixels(render(one), render(many)));
}

// The scene file holds every class of the libraries, each saved and loaded through its own chunks: the loaded
// scene renders the same pictures to the bit, through the scene's view and through its dome camera, and the same
// bake, whose target is found again.
TEST(RenderCommand, ASavedSceneRendersIdentically) {
  RenderCommandOptions saving = smallRender();
  saving.saveFile = HostTestPath("render-demo.scene");
  KUtils::RenderedImage builtBake, loadedBake;
  const KUtils::RenderedImage built = render(saving, &builtBake);

  RenderCommandOptions loading = smallRender();
  loading.sceneFile = saving.saveFile;
  const KUtils::RenderedImage loaded = render(loading, &loadedBake);
  EXPECT_TRUE(samePixels(built, loaded));
  ASSERT_FALSE(builtBake.pixels.empty());
  EXPECT_TRUE(samePixels(builtBake, loadedBake));
  saving.saveFile.clear();
  saving.camera = loading.camera = "dome";
  EXPECT_TRUE(samePixels(render(saving), render(loading)));

  LibraryLoader loader;
  EXPECT_TRUE(loader.LoadFolder(PLUGINS_DIR).empty());
  SceneDescriptionClassRegistration registration;
  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(loading.sceneFile, roots), IO_OK);
  std::set<std::string> saved, offered;
  std::vector<ReferenceTarget*> open = {roots.at(0).get()};
  while (!open.empty()) {
    ReferenceTarget* object = open.back();
    open.pop_back();
    if (ClassDesc* desc = ClassDirectory::Instance().Find(object->SuperClassID(), object->ClassID()))
      saved.insert(desc->ClassName());
    for (int i = 0; i < object->NumRefs(); ++i)
      if (ReferenceTarget* target = object->GetReference(i))
        open.push_back(target);
  }
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      offered.insert(desc->ClassName());
  EXPECT_EQ(offered.size(), 15u);
  for (const std::string& name : offered)
    EXPECT_EQ(saved.count(name), 1u) << name;
  roots.clear();
}

// Scene files are hostile input: each bad one gives a clear message and the failure status, never a crash.
TEST(RenderCommand, BadSceneFilesGiveAClearError) {
  RenderCommandOptions saving = smallRender();
  saving.saveFile = HostTestPath("render-good.scene");
  render(saving);
  std::ifstream goodFile(saving.saveFile, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(goodFile)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 64u);
  std::string noScene = HostTestPath("render-empty.scene");
  ASSERT_EQ(SaveScene(noScene, {}), IO_OK);

  const struct {
    const char* name;
    std::string bytes;  // written unless empty
    const char* message;
  } cases[] = {
      {"render-missing.scene", "", "render-missing.scene is no scene file or cannot be read"},
      {"render-text.scene", "this is not a scene\n", "render-text.scene is no scene file or cannot be read"},
      {"render-cut.scene", good.substr(0, good.size() - 9), "is no scene file or cannot be read"},
      {"render-empty.scene", "", "it holds no scene of this host, or more than one"},
  };
  for (const auto& c : cases) {
    RenderCommandOptions options = smallRender();
    options.sceneFile = HostTestPath(c.name);
    if (!c.bytes.empty())
      std::ofstream(options.sceneFile, std::ios::binary) << c.bytes;
    options.outPath = HostTestPath("render/bad.exr");
    std::ostringstream out, err;
    EXPECT_EQ(runRenderCommand(options, PLUGINS_DIR, out, err, nullptr), 1) << c.name;
    EXPECT_NE(err.str().find("kelohost: cannot load " + options.sceneFile + ": "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

TEST(RenderCommand, ASceneNeedsTheLibrariesOfItsMaterials) {
  RenderCommandOptions saving = smallRender();
  saving.saveFile = HostTestPath("render-materials.scene");
  render(saving);
  const std::string emptyFolder = HostTestPath("no-plugins");
  std::filesystem::create_directories(emptyFolder);

  RenderCommandOptions options = smallRender();
  KUtils::RenderedImage image;
  std::ostringstream err;
  EXPECT_FALSE(renderScene(options, emptyFolder, image, err));
  EXPECT_NE(err.str().find("cannot build the scene: no plug-in library offers the class KeloCarPaintMtl"),
            std::string::npos)
      << err.str();
  // The saved scene names the class and the library that its first material needs.
  options.sceneFile = saving.saveFile;
  options.outPath = HostTestPath("render/no-plugins.exr");
  std::ostringstream out;
  err.str("");
  EXPECT_EQ(runRenderCommand(options, emptyFolder, out, err, nullptr), 1);
  EXPECT_NE(err.str().find("kelohost: cannot load " + options.sceneFile +
                           ": class \"KeloCarPaintMtl\" (super class 0x00000c00, class id 0x38312c74, 0x47280883) "
                           "is missing: its plug-in library kelocarpaint.so is not loaded\n"),
            std::string::npos)
      << err.str();
}

// Through the dome camera the built-in scene is a fisheye of half a sphere: the middle of the top edge looks
// straight up into the sky, the middle of the bottom edge almost straight down at the ground, which the pinhole's
// narrow view does not reach.
TEST(RenderCommand, TheDomeCameraShowsHalfTheSphereOfViews) {
  RenderCommandOptions options = smallRender();
  options.camera = "dome";
  const KUtils::RenderedImage dome = render(options);
  ASSERT_EQ(dome.pixels.size(), 48u * 27u);
  EXPECT_EQ(dome.cameraRays, 48 * 27 * 2);
  EXPECT_EQ(dome.at(24, 0).a, 0.0f);
  EXPECT_EQ(dome.at(24, 26).a, 1.0f);
  EXPECT_FALSE(samePixels(dome, render(smallRender())));
  // A field of view past a flat image plane is the dome's alone.
  options.camera = "pinhole";
  options.fovDegrees = 200.0;
  KUtils::RenderedImage image;
  std::ostringstream err;
  EXPECT_FALSE(renderScene(options, PLUGINS_DIR, image, err));
  EXPECT_NE(err.str().find("cannot use the pinhole camera"), std::string::npos) << err.str();
}

}  // namespace
