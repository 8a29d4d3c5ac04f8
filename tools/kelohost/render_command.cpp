/*
 * Renders the built-in demo scene or a saved scene file through the loaded plug-ins, plus a bake
 * image when the scene has a bake node. runRenderCommand times renderScene and writes the files.
 * renderScene loads the libraries, gets the scene, applies the flake-map size and the optional
 * save, then calls renderSceneView for the picture and, when asked, for the bake. renderSceneView
 * makes the scene renderable, sets up the chosen camera for the picture view only, makes the
 * scene's exposure control current, shows progress and prints the renderer's log. The loader must
 * outlive every object made from its libraries.
 */
#include "tools/kelohost/render_command.h"

#include <host/library_loader.h>
#include <host/paramblock.h>
#include <host/scene_file.h>

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>

#include "tools/kelohost/chosen_camera.h"
#include "tools/kelohost/demo_scene.h"
#include "tools/kelohost/progress_line.h"
#include "tools/kelohost/rendered_image_files.h"
#include "tools/kelohost/scene_description.h"

namespace {

// The scene description among a loaded file's root objects; null when there is none or more than one.
SceneDescription* sceneOf(const std::vector<SceneObject>& roots) {
  SceneDescription* found = nullptr;
  for (const SceneObject& root : roots)
    if (auto* scene = dynamic_cast<SceneDescription*>(root.get())) {
      // A second scene makes the result null, just as having none does.
      if (found)
        return nullptr;
      found = scene;
    }
  return found;
}

// The renderer's log after the render: each distinct line once, in order, with its count when it repeats.
void printLog(const std::vector<std::string>& entries, const char* prefix, std::ostream& err) {
  std::vector<std::pair<std::string, int>> distinct;
  std::map<std::string, size_t> indexOf;
  // Each entry is taken by copy so its trailing newlines can be stripped; "a\n" and "a" then count
  // as the same line.
  for (std::string entry : entries) {
    while (!entry.empty() && entry.back() == '\n')
      entry.pop_back();
    // emplace keeps the first index of a repeated line: ["x\n", "y", "x"] prints "x (2 times)" and
    // then "y".
    const auto [found, added] = indexOf.emplace(entry, distinct.size());
    if (added)
      distinct.emplace_back(entry, 1);
    else
      ++distinct[found->second].second;
  }
  for (const auto& [text, count] : distinct) {
    err << prefix << text;
    if (count > 1)
      err << " (" << count << " times)";
    err << '\n';
  }
}

// Makes the scene's exposure control the host's current one while the scene renders.
class CurrentExposureControl {
 public:
  explicit CurrentExposureControl(ToneOperator* control)
      : manager_(static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE))) {
    // The destructor clears the control again, so it is current only while this object lives.
    manager_->SetToneOperator(control);
  }
  ~CurrentExposureControl() { manager_->SetToneOperator(nullptr); }
  CurrentExposureControl(const CurrentExposureControl&) = delete;
  CurrentExposureControl& operator=(const CurrentExposureControl&) = delete;

 private:
  ExposureManager* manager_;
};

}  // namespace

void setFlakeMapSize(SceneDescription& scene, int size) {
  // Every reference of the scene is searched, in every parameter block, for a parameter named
  // flake_map_size; references that have none are left as they are.
  for (int i = 0; i < scene.NumRefs(); ++i) {
    auto* material = dynamic_cast<Animatable*>(scene.GetReference(i));
    for (int b = 0; material && b < material->NumParamBlocks(); ++b) {
      IParamBlock2* block = material->GetParamBlock(b);
      const ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
      for (int p = 0; desc && p < desc->Count(); ++p)
        if (desc->GetParamDefByIndex(p).internalName == "flake_map_size")
          block->SetValue(desc->IndextoID(p), 0, size);
    }
  }
}

bool renderSceneView(SceneDescription& scene, SceneView view, const RenderCommandOptions& options,
                     const LibraryLoader& loader, KUtils::RenderedImage& image, std::ostream& err,
                     std::ostream* progress) {
  RenderableScene renderable;
  std::string error;
  if (!scene.makeRenderable(renderable, error, view)) {
    err << "kelohost: cannot render " << options.sceneFile << ": " << error << '\n';
    return false;
  }
  // The sample count is set after makeRenderable, so it overrides whatever the scene gave.
  renderable.scene.settings.samplesPerPixel = options.samples;
  ChosenCamera camera;
  // Only the picture view takes the chosen camera. camera is declared outside the test so that it
  // lives through the render.
  if (view == SceneView::picture && !camera.setUp(options, loader, scene.cameraObject(), renderable.scene, error)) {
    err << "kelohost: cannot use the " << options.camera << " camera: " << error << '\n';
    return false;
  }

  // Lives to the end of the function, through the render and the log printing.
  CurrentExposureControl exposure(renderable.exposureControl);
  KUtils::RenderDriver driver;
  KUtils::RenderOptions renderOptions;
  // The scene's own size wins when it is positive; otherwise the command's options apply.
  renderOptions.width = renderable.imageWidth > 0 ? renderable.imageWidth : options.width;
  renderOptions.height = renderable.imageHeight > 0 ? renderable.imageHeight : options.height;
  renderOptions.threads = options.threads;
  std::optional<ProgressLine> line;
  // The progress thread exists only when a progress stream is given.
  if (progress)
    line.emplace(*driver.core().getProgress(), *progress, view == SceneView::bake ? "Baking" : "Rendering");
  image = driver.render(renderable.scene, renderOptions);
  // Stops the progress thread and ends its line before the log is printed, so the two do not
  // interleave.
  line.reset();
  const KUtils::KeloLog& log = *driver.core().getLog();
  // Plain log lines come first, then warnings, each collapsed to distinct lines.
  printLog(log.lines(), "renderer: ", err);
  printLog(log.warnings(), "renderer warning: ", err);
  return true;
}

bool renderScene(const RenderCommandOptions& options, const std::string& pluginsFolder, KUtils::RenderedImage& image,
                 std::ostream& err, std::ostream* progress, KUtils::RenderedImage* bake) {
  if (!std::filesystem::is_directory(pluginsFolder)) {
    err << "kelohost: no plug-in folder " << pluginsFolder << '\n';
    return false;
  }
  // Declared first, destroyed last: the scene's materials go before their libraries are unloaded.
  LibraryLoader loader;
  for (const std::string& message : loader.LoadFolder(pluginsFolder))
    err << "kelohost: skipped " << message << '\n';
  // Kept alive through building or loading, saving and rendering of the scene.
  SceneDescriptionClassRegistration registration;

  std::vector<SceneObject> roots;
  SceneDescription* scene = nullptr;
  std::string error;
  if (options.sceneFile.empty()) {
    // The scene's own files go beside the image.
    const std::string assetFolder = std::filesystem::path(options.outPath).parent_path().string();
    roots.push_back(buildDemoScene(loader, assetFolder.empty() ? "." : assetFolder, error));
    // A failed build gives a null object, so scene is null and the error is reported below.
    scene = static_cast<SceneDescription*>(roots.back().get());
  } else if (LoadScene(options.sceneFile, roots, &error) == IO_OK) {
    scene = sceneOf(roots);
    if (!scene)
      error = "it holds no scene of this host, or more than one";
  }
  if (!scene) {
    err << "kelohost: cannot " << (options.sceneFile.empty() ? "build the scene" : "load " + options.sceneFile)
        << ": " << error << '\n';
    return false;
  }
  // Zero or less keeps each material's own flake-map size.
  if (options.flakeMapSize > 0)
    setFlakeMapSize(*scene, options.flakeMapSize);
  // The save follows the flake-map override, so the saved file carries it, and comes before any
  // rendering.
  if (!options.saveFile.empty() && SaveScene(options.saveFile, {scene}, &error) != IO_OK) {
    err << "kelohost: cannot save the scene: " << error << '\n';
    return false;
  }
  if (!renderSceneView(*scene, SceneView::picture, options, loader, image, err, progress))
    return false;
  // Cleared first, so an empty bake tells runRenderCommand that nothing was baked.
  if (bake)
    *bake = KUtils::RenderedImage();
  // Without a bake node (bakeNode < 0) the command succeeds with the picture alone.
  return !bake || scene->bakeNode < 0 ||
         renderSceneView(*scene, SceneView::bake, options, loader, *bake, err, progress);
}

int runRenderCommand(const RenderCommandOptions& options, const std::string& pluginsFolder, std::ostream& out,
                     std::ostream& err, std::ostream* progress) {
  // The time covers loading the libraries, building or loading the scene and both renders, but not
  // writing the files.
  const auto start = std::chrono::steady_clock::now();
  KUtils::RenderedImage image, bake;
  if (!renderScene(options, pluginsFolder, image, err, progress, &bake))
    return 1;
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::string error;
  if (!writeRenderedImage(image, options.outPath, error)) {
    err << "kelohost: " << error << '\n';
    return 1;
  }
  out << "Rendered " << image.width << "x" << image.height << " at " << options.samples << " samples per pixel in "
      << std::fixed << std::setprecision(2) << seconds.count() << " s: " << options.outPath << ", "
      << previewPath(options.outPath) << '\n';
  // Empty pixels mean that no bake was rendered, so there is nothing more to write.
  if (bake.pixels.empty())
    return 0;
  const std::string bakePath = bakeImagePath(options.outPath);
  if (!writeRenderedImage(bake, bakePath, error)) {
    err << "kelohost: " << error << '\n';
    return 1;
  }
  out << "Baked " << bake.width << "x" << bake.height << ": " << bakePath << ", " << previewPath(bakePath) << '\n';
  return 0;
}
