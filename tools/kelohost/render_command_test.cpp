#include "tools/kelohost/render_command.h"

#include <gtest/gtest.h>

#include <host/class_directory.h>
#include <host/library_loader.h>
#include <host/scene_file.h>
#include <hostsdk_control.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "platform/host/param_def_values.h"
#include "platform/host/test_scene_bytes.h"
#include "platform/host/test_temp.h"
#include "platform/host/test_texmap.h"
#include "tools/kelohost/plugin_objects.h"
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

// Renders the options' scene, one of values a user could set: no camera sample of the picture or the bake may count
// as black for a value that is not a finite number, which would be a fault of a plug-in's shading.
KUtils::RenderedImage render(const RenderCommandOptions& options, KUtils::RenderedImage* bake = nullptr) {
  KUtils::RenderedImage image;
  std::ostringstream err;
  EXPECT_TRUE(renderScene(options, PLUGINS_DIR, image, err, nullptr, bake)) << err.str();
  EXPECT_EQ(image.nonFiniteSamples, 0) << err.str();
  if (bake) {
    EXPECT_EQ(bake->nonFiniteSamples, 0) << err.str();
  }
  return image;
}

bool samePixels(const KUtils::RenderedImage& a, const KUtils::RenderedImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
         std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(KUtils::AColor)) == 0;
}

// Every object a scene's roots reach through their references, each once.
std::vector<ReferenceTarget*> objectsOf(const std::vector<SceneObject>& roots) {
  std::vector<ReferenceTarget*> found, open;
  for (const SceneObject& root : roots)
    open.push_back(root.get());
  std::set<ReferenceTarget*> seen;
  while (!open.empty()) {
    ReferenceTarget* object = open.back();
    open.pop_back();
    if (!object || !seen.insert(object).second)
      continue;
    found.push_back(object);
    for (int i = 0; i < object->NumRefs(); ++i)
      open.push_back(object->GetReference(i));
  }
  return found;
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
  for (ReferenceTarget* object : objectsOf(roots))
    if (ClassDesc* desc = ClassDirectory::Instance().Find(object->SuperClassID(), object->ClassID()))
      saved.insert(desc->ClassName());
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

// The id of a parameter of an object's first block, by its scripting name; -1 when it has none of that name.
ParamID paramIdOf(Animatable& object, const char* name) {
  IParamBlock2* block = object.GetParamBlock(0);
  ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
  for (int i = 0; desc && i < desc->Count(); ++i)
    if (desc->GetParamDefByIndex(i).internalName == name)
      return desc->IndextoID(i);
  return -1;
}

// A value that no user could set, in a scene file: a parameter of the ball's material or of the exposure control,
// set to a marker before the scene is saved, whose bytes in the file are then replaced.
struct HostileValue {
  const char* material;  // the ball's material class
  bool ofExposure;       // the parameter is the exposure control's, else the material's
  const char* param;
  ParamStorage kind;
  std::function<void(Animatable&)> setMarker;
  std::string marker, hostile;  // the value's bytes
};

template <typename T>
HostileValue hostileValue(const char* material, bool ofExposure, const char* param, ParamStorage kind, T marker,
                          T hostile) {
  return {material, ofExposure, param, kind, [=](Animatable& owner) { setPluginParam(owner, param, marker); },
          valueBytes(marker), valueBytes(hostile)};
}

// Saves a scene of one ball in the material that fills a small view, lit, in front of a grey environment and
// exposed by the exposure control, with the case's marker; then puts the hostile value in the marker's place.
void saveSceneWithHostileValue(const HostileValue& c, const std::string& path, int exposureMode) {
  LibraryLoader loader;
  ASSERT_TRUE(loader.LoadFolder(PLUGINS_DIR).empty());
  SceneDescriptionClassRegistration registration;
  std::string error;
  SceneObject object = newSceneDescription();
  auto& scene = static_cast<SceneDescription&>(*object);
  Mtl* material = createPluginObject<Mtl>(loader, MATERIAL_CLASS_ID, c.material, error);
  ASSERT_NE(material, nullptr) << error;
  const int materialSlot = scene.addMaterial(material);
  auto* exposure = createPluginObject<ToneOperator>(loader, TONE_OPERATOR_CLASS_ID, "Kelo Exposure Control", error);
  ASSERT_NE(exposure, nullptr) << error;
  scene.setExposureControl(exposure);
  setPluginParam(*exposure, "mode", exposureMode);
  setPluginParam(*material, "flake_map_size", kMinFlakeMapSize);
  // Only the mirror coat traces: at the largest subdivs a glossy lobe would trace a million rays at the hit.
  setPluginParam(*material, "base_trace_reflections", 0);
  setPluginParam(*material, "flake_trace_reflections", 0);
  if (paramIdOf(*material, "texmap_base_color") >= 0) {
    // A texture under the base colour, so that its multiplier counts.
    Texmap* texture = createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloColor", error);
    ASSERT_NE(texture, nullptr) << error;
    setPluginParam(*material, "texmap_base_color", texture);
    setPluginParam(*texture, "color", Color(0.2f, 0.6f, 0.3f));
  }
  scene.nodes = {SceneNode{"ball", {SceneShape::sphere, Point3(1.0f, 1.0f, 1.0f), 16}, Matrix3(), materialSlot}};
  scene.lights = {SceneLight{SceneLight::directional, Point3(0.0f, 1.0f, -1.0f), KUtils::Color(3.0f)}};
  scene.environment = KUtils::Color(0.5f);
  scene.camera.position = Point3(0.0f, -10.0f, 0.0f);
  scene.camera.target = Point3();
  scene.camera.up = Point3(0.0f, 0.0f, 1.0f);
  scene.camera.fov = 0.05f;
  Animatable& owner = c.ofExposure ? static_cast<Animatable&>(*exposure) : *material;
  c.setMarker(owner);
  const ParamID id = paramIdOf(owner, c.param);
  ASSERT_GE(id, 0) << c.param;
  ASSERT_EQ(SaveScene(path, {&scene}, &error), IO_OK) << error;
  std::string bytes = readFileBytes(path);
  ASSERT_TRUE(replaceOnce(bytes, savedParamValue(id, c.kind, c.marker), savedParamValue(id, c.kind, c.hostile)))
      << c.param;
  writeFileBytes(path, bytes);
}

// Every number of every parameter block of a saved scene lies within its declared range.
void expectLoadedNumbersWithinTheirRanges(const std::string& path) {
  LibraryLoader loader;
  ASSERT_TRUE(loader.LoadFolder(PLUGINS_DIR).empty());
  SceneDescriptionClassRegistration registration;
  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(path, roots), IO_OK);
  for (ReferenceTarget* object : objectsOf(roots))
    if (auto* block = dynamic_cast<IParamBlock2*>(object))
      for (int i = 0; i < block->GetDesc()->Count(); ++i) {
        const ParamDef& def = block->GetDesc()->GetParamDefByIndex(i);
        const std::vector<float> range = rangeOf(def);
        if (range.empty())
          continue;
        const float value =
            StorageOf(def.type) == ParamStorage::Int ? float(block->GetInt(def.id)) : block->GetFloat(def.id);
        EXPECT_TRUE(value >= range[0] && value <= range[1]) << def.internalName << " " << value;
      }
}

// A scene file may hold what no user could set: a value beyond its range, or one that is not finite where a value
// has no range. Such a scene loads with its values within their ranges, as set values are, and renders a finite
// picture in the time its largest settable values take: a subdivs of 100000 would take 1.4e9 samples per glossy lobe
// at every hit, and 46341 overflows the count.
TEST(RenderCommand, ASceneOfValuesNoUserCouldSetRendersAFinitePicture) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  constexpr int photographic = 107, fromEV = 106;
  const struct {
    HostileValue value;
    int exposureMode;
  } cases[] = {
      {hostileValue("KeloCarPaintMtl", false, "subdivs", ParamStorage::Int, 777, 100000), photographic},
      {hostileValue("KeloFlakesMtl", false, "subdivs", ParamStorage::Int, 777, 46341), photographic},
      {hostileValue("KeloCarPaintMtl", true, "ISO", ParamStorage::Float, 123.0f, inf), photographic},
      {hostileValue("KeloCarPaintMtl", true, "EV", ParamStorage::Float, 3.0f, -inf), fromEV},
      {hostileValue("KeloCarPaintMtl", true, "white_balance", ParamStorage::Point3, Point3(0.5f, 0.6f, 0.7f),
                    Point3(inf, inf, inf)),
       photographic},
      {hostileValue("KeloCarPaintMtl", false, "base_color", ParamStorage::Point3, Color(0.1f, 0.2f, 0.3f),
                    Color(nan, inf, 0.3f)),
       photographic},
      {hostileValue("KeloFlakesMtl", false, "flake_color", ParamStorage::Point3, Color(0.1f, 0.2f, 0.3f),
                    Color(0.5f, -inf, nan)),
       photographic},
      {hostileValue("KeloCarPaintMtl", false, "texmap_base_color_multiplier", ParamStorage::Float, 42.0f, nan),
       photographic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value.material) + " " + c.value.param);
    RenderCommandOptions options = smallRender();
    options.width = options.height = 1;
    options.samples = 1;
    options.sceneFile = HostTestPath("hostile-value.scene");
    ASSERT_NO_FATAL_FAILURE(saveSceneWithHostileValue(c.value, options.sceneFile, c.exposureMode));
    expectLoadedNumbersWithinTheirRanges(options.sceneFile);
    const KUtils::RenderedImage image = render(options);
    ASSERT_EQ(image.pixels.size(), 1u);
    const KUtils::AColor& p = image.pixels[0];
    EXPECT_TRUE(std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a))
        << p.r << " " << p.g << " " << p.b << " " << p.a;
  }
}

// The name of a plug-in class an object is of; empty for the host's own objects.
std::string pluginClassOf(const LibraryLoader& loader, ReferenceTarget& object) {
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      if (desc->SuperClassID() == object.SuperClassID() && desc->ClassID() == object.ClassID())
        return desc->ClassName();
  return {};
}

// A parameter of a plug-in class (a float, colour or texture slot): its block and id in each object of the class.
struct ClassParameter {
  std::string className, name;
  int block;
  ParamID id;
  bool ranged;
};

// Every parameter that stores values of `kind` of every plug-in class in a scene, once per class; `classes` gets the
// classes' names.
std::vector<ClassParameter> parametersOf(const LibraryLoader& loader, const std::vector<SceneObject>& roots,
                                         ParamStorage kind, std::set<std::string>& classes) {
  std::vector<ClassParameter> parameters;
  for (ReferenceTarget* object : objectsOf(roots)) {
    const std::string className = pluginClassOf(loader, *object);
    if (className.empty() || !classes.insert(className).second)
      continue;
    for (int b = 0; b < object->NumParamBlocks(); ++b) {
      const ParamBlockDesc2* desc = object->GetParamBlock(b)->GetDesc();
      for (int i = 0; i < desc->Count(); ++i) {
        const ParamDef& def = desc->GetParamDefByIndex(i);
        if (StorageOf(def.type) == kind)
          parameters.push_back({className, def.internalName, b, def.id, def.hasRange});
      }
    }
  }
  return parameters;
}

// A scene file of the plug-in classes, loaded with its libraries.
struct LoadedScene {
  explicit LoadedScene(const std::string& path) {
    EXPECT_TRUE(loader.LoadFolder(PLUGINS_DIR).empty());
    EXPECT_EQ(LoadScene(path, roots), IO_OK);
  }
  // The parameter's block in every object of its class.
  std::vector<IParamBlock2*> blocksOf(const ClassParameter& parameter) {
    std::vector<IParamBlock2*> blocks;
    for (ReferenceTarget* object : objectsOf(roots))
      if (pluginClassOf(loader, *object) == parameter.className)
        blocks.push_back(object->GetParamBlock(parameter.block));
    return blocks;
  }
  // Renders a view of the scene as it is in memory.
  KUtils::RenderedImage render(SceneView view, const RenderCommandOptions& options) {
    KUtils::RenderedImage image;
    std::ostringstream err;
    EXPECT_TRUE(renderSceneView(static_cast<SceneDescription&>(*roots.at(0)), view, options, loader, image, err))
        << err.str();
    return image;
  }

  LibraryLoader loader;  // declared first, so that the scene goes before its libraries
  SceneDescriptionClassRegistration registration;
  std::vector<SceneObject> roots;
};

// The parameters of a kind of every plug-in class in a scene file, once per class; `classes` gets the classes' names.
std::vector<ClassParameter> parametersIn(const std::string& path, ParamStorage kind, std::set<std::string>& classes) {
  LoadedScene scene(path);
  return parametersOf(scene.loader, scene.roots, kind, classes);
}

// A float's value, or a colour's components.
using Components = std::vector<float>;

Components valueOf(IParamBlock2& block, const ParamDef& def, TimeValue t = 0) {
  if (StorageOf(def.type) == ParamStorage::Float)
    return {block.GetFloat(def.id, t)};
  const Point3 p = block.GetPoint3(def.id, t);
  return {p.x, p.y, p.z};
}

void setValue(IParamBlock2& block, const ParamDef& def, const Components& value, TimeValue t = 0) {
  if (value.size() == 1)
    block.SetValue(def.id, t, value[0]);
  else
    block.SetValue(def.id, t, Point3(value[0], value[1], value[2]));
}

// The bytes a scene file holds for a parameter's value: a parameter of the block as its id, its kind and its value;
// a transient one, which its class saves, as the value alone.
std::string savedValue(const ParamDef& def, const Components& value) {
  const std::string bytes = value.size() == 1 ? valueBytes(value[0]) : valueBytes(Point3(value[0], value[1], value[2]));
  return (def.flags & P_TRANSIENT) ? bytes : savedParamValue(def.id, StorageOf(def.type), bytes);
}

size_t occurrences(const std::string& bytes, const std::string& part) {
  size_t count = 0;
  for (size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1))
    ++count;
  return count;
}

// Writes the scene file `from` as `to` with every component of the parameters at `hostile` in every object of their
// classes: each value is moved to a marker next to it whose bytes the file holds once per object holding it, and
// these become the hostile value's.
void saveWith(const std::vector<ClassParameter>& parameters, float hostile, const std::string& from,
              const std::string& to) {
  LoadedScene scene(from);
  std::vector<bool> marked(parameters.size(), false);
  std::vector<std::map<Components, size_t>> markers(parameters.size());  // each marker and the objects holding it
  std::string bytes;
  for (int attempt = 0; attempt < 16; ++attempt) {
    for (size_t i = 0; i < parameters.size(); ++i) {
      if (marked[i])
        continue;
      // Read before any is set: objects may share one value (the colour textures share their gamma).
      const std::vector<IParamBlock2*> blocks = scene.blocksOf(parameters[i]);
      const ParamDef& def = *blocks.at(0)->GetDesc()->GetParamDef(parameters[i].id);
      std::vector<Components> values;
      for (IParamBlock2* block : blocks)
        values.push_back(valueOf(*block, def));
      markers[i].clear();
      for (size_t b = 0; b < blocks.size(); ++b) {
        Components marker = values[b];
        for (float& component : marker) {
          // Towards the middle of a range: a value at its end would be held there.
          const float towards = def.hasRange && component >= def.rangeHigh.f ? -INFINITY : INFINITY;
          component = std::nextafter(component, towards);
        }
        setValue(*blocks[b], def, marker);
        ++markers[i][marker];
      }
    }
    ASSERT_EQ(SaveScene(to, {scene.roots.at(0).get()}), IO_OK);
    bytes = readFileBytes(to);
    bool allMarked = true;
    for (size_t i = 0; i < parameters.size(); ++i) {
      const ParamDef& def = *scene.blocksOf(parameters[i]).at(0)->GetDesc()->GetParamDef(parameters[i].id);
      marked[i] = std::all_of(markers[i].begin(), markers[i].end(), [&](const auto& marker) {
        return occurrences(bytes, savedValue(def, marker.first)) == marker.second;
      });
      allMarked = allMarked && marked[i];
    }
    if (allMarked)
      break;
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    ASSERT_TRUE(marked[i]) << parameters[i].className << " " << parameters[i].name << ": no marker of its own";
    const ParamDef& def = *scene.blocksOf(parameters[i]).at(0)->GetDesc()->GetParamDef(parameters[i].id);
    for (const auto& marker : markers[i]) {
      const std::string saved = savedValue(def, marker.first);
      const std::string replaced = savedValue(def, Components(marker.first.size(), hostile));
      for (size_t at = bytes.find(saved); at != std::string::npos; at = bytes.find(saved, at))
        bytes.replace(at, replaced.size(), replaced);
    }
  }
  writeFileBytes(to, bytes);
}

// Every object of the parameters' classes in a loaded scene answers the value the file held at `hostile` as its
// declaration takes it. One that is not finite takes the default where a value that is not finite takes it: a float
// with a range (held within it) and a colour. A finite colour stands as it is, however large: a colour has no range.
// A colour that shows other parameters (the colour texture's swatch, through its gamma) answers theirs, finite.
void expectLoadedAsDeclared(LoadedScene& scene, const std::vector<ClassParameter>& parameters, float hostile) {
  for (const ClassParameter& parameter : parameters)
    for (IParamBlock2* block : scene.blocksOf(parameter)) {
      SCOPED_TRACE(parameter.className + " " + parameter.name);
      const ParamDef& def = *block->GetDesc()->GetParamDef(parameter.id);
      const Components loaded = valueOf(*block, def);
      const bool colour = StorageOf(def.type) == ParamStorage::Point3;
      if (colour && def.accessor) {
        EXPECT_TRUE(std::all_of(loaded.begin(), loaded.end(), [](float c) { return std::isfinite(c); }));
      } else if (colour) {
        EXPECT_EQ(loaded, std::isfinite(hostile)
                              ? Components(3, hostile)
                              : Components({def.defaultValue.p.x, def.defaultValue.p.y, def.defaultValue.p.z}));
      } else if (def.hasRange) {
        const float taken = std::isnan(hostile) ? def.defaultValue.f : hostile;
        EXPECT_EQ(loaded[0], std::clamp(taken, def.rangeLow.f, def.rangeHigh.f));
      }
    }
}

bool isFinite(const KUtils::AColor& p) {
  return std::isfinite(p.r) && std::isfinite(p.g) && std::isfinite(p.b) && std::isfinite(p.a);
}

void expectFinite(const KUtils::RenderedImage& image, const char* view) {
  EXPECT_FALSE(image.pixels.empty()) << view;
  EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(), isFinite)) << view;
}

// The built-in scene saved as a file, with the size and samples that the tables of values below render at.
RenderCommandOptions savedTinyScene(const char* file) {
  RenderCommandOptions options = smallRender();
  options.width = 16;
  options.height = 9;
  options.samples = 1;
  options.saveFile = HostTestPath(file);
  render(options);
  options.sceneFile = options.saveFile;
  options.saveFile.clear();
  return options;
}

// The saved scene of `options` with the parameters' values in the file at `hostile`, loaded once: its values answer
// as their declarations take them, and its picture and bake, rendered as `options` asks, have no value that is not
// finite.
void expectHostileValuesLoadAsDeclaredAndRenderFinite(RenderCommandOptions options,
                                                      const std::vector<ClassParameter>& parameters, float hostile) {
  const std::string saved = options.sceneFile;
  options.sceneFile = HostTestPath("hostile.scene");
  ASSERT_NO_FATAL_FAILURE(saveWith(parameters, hostile, saved, options.sceneFile));
  LoadedScene scene(options.sceneFile);
  expectLoadedAsDeclared(scene, parameters, hostile);
  const KUtils::RenderedImage picture = scene.render(SceneView::picture, options);
  ASSERT_EQ(picture.pixels.size(), 16u * 9u);
  expectFinite(picture, "picture");
  expectFinite(scene.render(SceneView::bake, options), "bake");
}

// A NaN in a scene file, in any float parameter of any class of the libraries, never ends a render nor reaches its
// picture. Where the parameter has a range, the block answers its default, as for a NaN that is set: the scene is
// one a user could make. Where it has none, the plug-in takes care of it: such a parameter is rendered at NaN on its
// own, so that no NaN hides another's path (a NaN flake density that switched the flakes off would hide their
// orientation). Each class is also rendered with all its parameters at NaN. Pictures are tiny, flake maps the
// smallest; the dome camera's parameters render through it.
TEST(RenderCommand, AFloatParameterAtNaNInASceneFileRendersAFinitePicture) {
  const RenderCommandOptions saved = savedTinyScene("nan-base.scene");
  std::set<std::string> classes;
  const std::vector<ClassParameter> parameters = parametersIn(saved.sceneFile, ParamStorage::Float, classes);
  EXPECT_EQ(classes.size(), 15u) << "the scene holds every class";

  std::map<std::string, std::vector<ClassParameter>> cases;
  for (const ClassParameter& parameter : parameters) {
    cases[parameter.className].push_back(parameter);
    if (!parameter.ranged)
      cases[parameter.className + " " + parameter.name] = {parameter};
  }
  for (const auto& [name, atNaN] : cases) {
    SCOPED_TRACE(name);
    RenderCommandOptions options = saved;
    if (name.rfind("KeloDomeCamera", 0) == 0)
      options.camera = "dome";
    expectHostileValuesLoadAsDeclaredAndRenderFinite(options, atNaN, NAN);
  }
}

// A colour of any class whose components in a scene file are NaN or infinite loads as its default, as it does when
// such a colour is set: no colour swatch gives one. A huge finite colour loads as it is, and a colour above 1
// amplifies light at every bounce until it overflows on the way to the picture, which still holds only finite
// values. Every colour of the libraries at once, for each such value.
TEST(RenderCommand, AColourThatIsNotFiniteOrHugeInASceneFileRendersAFinitePicture) {
  const RenderCommandOptions saved = savedTinyScene("colour-base.scene");
  std::set<std::string> classes;
  const std::vector<ClassParameter> colours = parametersIn(saved.sceneFile, ParamStorage::Point3, classes);
  EXPECT_EQ(colours.size(), 32u) << "every colour of the libraries";
  for (const float hostile : {NAN, INFINITY, -INFINITY, 1e30f, std::numeric_limits<float>::max()}) {
    SCOPED_TRACE(hostile);
    expectHostileValuesLoadAsDeclaredAndRenderFinite(saved, colours, hostile);
  }
}

// Every animatable float and every colour of the libraries keyed from the lowest finite float to the highest, the
// keys far apart: between them, in the loaded scene, each value is finite and lies between its keys (a float with a
// range, between the ends its keys were held to), and the picture and the bake rendered there are finite.
TEST(RenderCommand, KeysFromTheLowestToTheHighestFloatRenderAFinitePicture) {
  constexpr TimeValue first = -300, last = 100, rendered = 0;  // three quarters of the way
  const RenderCommandOptions saved = savedTinyScene("keys-base.scene");
  std::set<std::string> floatClasses, colourClasses;
  std::vector<ClassParameter> keyed = parametersIn(saved.sceneFile, ParamStorage::Float, floatClasses);
  for (const ClassParameter& colour : parametersIn(saved.sceneFile, ParamStorage::Point3, colourClasses))
    keyed.push_back(colour);
  RenderCommandOptions options = saved;
  options.sceneFile = HostTestPath("keys.scene");
  {
    LoadedScene scene(saved.sceneFile);
    HostControl::SetAnimating(true);
    for (const ClassParameter& parameter : keyed)
      for (IParamBlock2* block : scene.blocksOf(parameter)) {
        const ParamDef& def = *block->GetDesc()->GetParamDef(parameter.id);
        if (!(def.flags & P_ANIMATABLE))
          continue;
        const size_t components = StorageOf(def.type) == ParamStorage::Float ? 1 : 3;
        setValue(*block, def, Components(components, std::numeric_limits<float>::lowest()), first);
        setValue(*block, def, Components(components, std::numeric_limits<float>::max()), last);
      }
    HostControl::SetAnimating(false);
    ASSERT_EQ(SaveScene(options.sceneFile, {scene.roots.at(0).get()}), IO_OK);
  }
  LoadedScene scene(options.sceneFile);
  std::set<std::string> animated;
  for (const ClassParameter& parameter : keyed)
    for (IParamBlock2* block : scene.blocksOf(parameter)) {
      SCOPED_TRACE(parameter.className + " " + parameter.name);
      const ParamDef& def = *block->GetDesc()->GetParamDef(parameter.id);
      if (!(def.flags & P_ANIMATABLE) || def.accessor)
        continue;
      animated.insert(parameter.className + " " + parameter.name);
      const Components low = valueOf(*block, def, first), high = valueOf(*block, def, last),
                       between = valueOf(*block, def, rendered);
      for (size_t c = 0; c < between.size(); ++c)
        EXPECT_TRUE(std::isfinite(between[c]) && between[c] >= low[c] && between[c] <= high[c])
            << low[c] << " .. " << between[c] << " .. " << high[c];
    }
  EXPECT_EQ(animated.size(), 95u) << "every animatable float and colour of the libraries";
  expectFinite(scene.render(SceneView::picture, options), "picture");
  expectFinite(scene.render(SceneView::bake, options), "bake");
}

// A ranged float keyed far apart in time, in a scene file, answers a value between its keys, and so within its range,
// at the last tick before the far key, where the fraction of the way rounds to 1 as a float: the keys a user would
// set for a slow change over hours, or from the start of time.
TEST(RenderCommand, ARangedParameterKeyedFarApartInTimeStaysBetweenItsKeys) {
  const struct {
    const char *className, *name;
    TimeValue first;
    float from;
    TimeValue last;
    float to;
    TimeValue read;
  } cases[] = {
      {"KeloCarPaintMtl", "flake_scale", 0, 1e9f, 40000000, 1e-9f, 39999999},
      {"KeloIES", "target_distance", TIME_NegInfinity, 1000.0f, 1, 1e-6f, 0},
      {"Kelo Exposure Control", "shutter", TIME_NegInfinity, 1000.0f, 1, 0.001f, 0},
  };
  const RenderCommandOptions saved = savedTinyScene("far-keys-base.scene");
  std::set<std::string> classes;
  const std::vector<ClassParameter> floats = parametersIn(saved.sceneFile, ParamStorage::Float, classes);
  std::vector<ClassParameter> keyedParameters;
  for (const auto& c : cases) {
    const auto found = std::find_if(floats.begin(), floats.end(), [&](const ClassParameter& p) {
      return p.className == c.className && p.name == c.name;
    });
    ASSERT_NE(found, floats.end()) << c.className << " " << c.name;
    keyedParameters.push_back(*found);
  }
  const std::string keyed = HostTestPath("far-keys.scene");
  {
    LoadedScene scene(saved.sceneFile);
    HostControl::SetAnimating(true);
    for (size_t i = 0; i < std::size(cases); ++i)
      for (IParamBlock2* block : scene.blocksOf(keyedParameters[i])) {
        block->SetValue(keyedParameters[i].id, cases[i].first, cases[i].from);
        block->SetValue(keyedParameters[i].id, cases[i].last, cases[i].to);
      }
    HostControl::SetAnimating(false);
    ASSERT_EQ(SaveScene(keyed, {scene.roots.at(0).get()}), IO_OK);
  }
  LoadedScene scene(keyed);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::string(c.className) + " " + c.name);
    const std::vector<IParamBlock2*> blocks = scene.blocksOf(keyedParameters[i]);
    ASSERT_FALSE(blocks.empty());
    for (IParamBlock2* block : blocks) {
      const ParamDef& def = *block->GetDesc()->GetParamDef(keyedParameters[i].id);
      const float value = block->GetFloat(def.id, c.read);
      EXPECT_TRUE(value >= c.to && value <= c.from) << value;
      EXPECT_TRUE(value >= def.rangeLow.f && value <= def.rangeHigh.f) << value;
    }
  }
}

// A texture that answers one value to every question.
class HostileTexmap : public ConstantTexmap {
 public:
  explicit HostileTexmap(float v) : value(v) { color = AColor(v, v, v, v); }
  Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(value, value, value); }

 private:
  float value;
};

// Holds a scene's own textures while their slots hold another, which would otherwise delete them.
class TextureKeeper : public ReferenceMaker {
 public:
  explicit TextureKeeper(const std::vector<Texmap*>& textures) : held(textures.size(), nullptr) {
    for (size_t i = 0; i < textures.size(); ++i)
      ReplaceReference(int(i), textures[i]);
  }
  int NumRefs() override { return int(held.size()); }
  RefTargetHandle GetReference(int i) override { return held.at(size_t(i)); }
  void SetReference(int i, RefTargetHandle target) override { held.at(size_t(i)) = target; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }

 private:
  std::vector<RefTargetHandle> held;
};

// The saved tiny scene, loaded, with every texture slot of the libraries; it keeps the scene's own textures.
struct TextureSlotScene {
  TextureSlotScene() : options(savedTinyScene("texture-base.scene")), scene(options.sceneFile) {
    std::set<std::string> classes;
    slots = parametersOf(scene.loader, scene.roots, ParamStorage::Texmap, classes);
    EXPECT_EQ(slots.size(), 45u) << "every texture slot of the libraries";
    std::vector<Texmap*> own;
    for (const ClassParameter& slot : slots)
      for (IParamBlock2* block : scene.blocksOf(slot))
        if (Texmap* texture = block->GetTexmap(slot.id))
          own.push_back(texture);
    keeper = std::make_unique<TextureKeeper>(own);
  }

  // Puts a texture answering `value` in the slots, in every object of their classes, in place of the scene's own
  // textures while the other slots keep theirs: the picture and the bake are finite. Then the own ones are back.
  void expectFiniteWith(const std::vector<ClassParameter>& hostileSlots, float value) {
    std::vector<std::pair<IParamBlock2*, ParamID>> filled;
    std::vector<Texmap*> own;
    for (const ClassParameter& slot : hostileSlots)
      for (IParamBlock2* block : scene.blocksOf(slot)) {
        filled.emplace_back(block, slot.id);
        own.push_back(block->GetTexmap(slot.id));
        std::unique_ptr<HostileTexmap, DeleteThisDeleter> hostile(new HostileTexmap(value));
        ASSERT_TRUE(block->SetValue(slot.id, 0, hostile.get()));
        hostile.release();  // the slot's now
      }
    expectFinite(scene.render(SceneView::picture, options), "picture");
    expectFinite(scene.render(SceneView::bake, options), "bake");
    for (size_t i = 0; i < filled.size(); ++i)
      filled[i].first->SetValue(filled[i].second, 0, own[i]);
  }

  RenderCommandOptions options;
  LoadedScene scene;
  std::vector<ClassParameter> slots;
  std::unique_ptr<TextureKeeper> keeper;
};

// A texture answering NaN, in any texture slot of any class of the libraries, never reaches the picture nor the
// bake: each slot holds it in turn, so that no NaN hides another's path.
TEST(RenderCommand, ATextureAnsweringNaNInAnySlotRendersAFinitePicture) {
  TextureSlotScene s;
  for (const ClassParameter& slot : s.slots) {
    SCOPED_TRACE(slot.className + " " + slot.name);
    s.expectFiniteWith({slot}, NAN);
  }
}

// A texture answering an infinity (an OpenEXR bitmap holds one) overflows on the way to the picture, which still
// holds only finite values: every slot of a class holds it at once, class after class. A slot that hides the layers
// under it at an infinity holds it in a row of its own, so that it hides no other slot's path: the car paint's coat
// at an infinite strength lets none of its flakes' light through.
TEST(RenderCommand, ATextureAnsweringAnInfinityRendersAFinitePicture) {
  const std::string coatStrength = "KeloCarPaintMtl texmap_coat_strength";
  TextureSlotScene s;
  std::map<std::string, std::vector<ClassParameter>> rows;
  for (const ClassParameter& slot : s.slots) {
    const std::string name = slot.className + " " + slot.name;
    rows[name == coatStrength ? name : slot.className].push_back(slot);
  }
  ASSERT_EQ(rows.count(coatStrength), 1u);
  for (const float value : {INFINITY, -INFINITY})
    for (const auto& [row, slots] : rows) {
      SCOPED_TRACE(testing::Message() << row << " at " << value);
      s.expectFiniteWith(slots, value);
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

// Where a light reaches what the camera sees only indirectly: a grey wall whose side towards the camera faces away
// from the sun and the IES light and gets only what its lit floor bounces (8 diffuse rays per point), or a deep
// block of the fast subsurface-scattering material, whose picture is all scattered light ("Naive": rays leaving the
// surface around each point; "Fast": the light map the prepass fills).
enum class Receiver { bouncedWall, naiveScattering, prepassScattering };

// A scene of that receiver lit by one light of the class, switched on or off; no environment.
SceneObject receiverScene(const LibraryLoader& loader, const char* lightClass, Receiver receiver, int enabled,
                          std::string& error) {
  SceneObject object = newSceneDescription();
  auto& scene = *static_cast<SceneDescription*>(object.get());
  auto* light = createPluginObject<LightObject>(loader, LIGHT_CLASS_ID, lightClass, error);
  if (!light)
    return nullptr;
  setPluginParam(*light, "enabled", enabled);
  // The IES light without a file lights every way alike; this power makes that clearly visible.
  setPluginParam(*light, "power", 1e6f);
  // The sun from +x, 60 degrees up (its node's z axis points at it); the IES light high above +x; both cast the
  // wall's shadow on the floor only near the wall.
  const Point3 toSun(0.5f, 0.0f, 0.8660254f);
  Matrix3 tm;
  if (std::string(lightClass) == "KeloSun")
    tm = Matrix3(Point3(0.0f, 1.0f, 0.0f), toSun ^ Point3(0.0f, 1.0f, 0.0f), toSun, toSun * 100.0f);
  else
    tm.SetTrans(Point3(4.0f, 0.0f, 10.0f));
  scene.addHostLight(light, tm, Point3(0.0f, 0.0f, 0.0f));

  // Each node its own: copies of a node share its host node.
  const auto box = [](const Point3& size, const Point3& centre) {
    SceneNode node;
    node.shape.kind = SceneShape::box;
    node.shape.size = size;
    node.transform.SetTrans(centre);
    return node;
  };
  if (receiver == Receiver::bouncedWall) {
    scene.nodes = {box(Point3(20.0f, 20.0f, 1.0f), Point3(0.0f, 0.0f, -0.5f)),
                   box(Point3(1.0f, 20.0f, 3.0f), Point3(0.5f, 0.0f, 1.5f))};
    // The wall's side at x = 0 fills the view.
    scene.camera.position = Point3(-6.0f, 0.0f, 1.5f);
    scene.camera.target = Point3(0.0f, 0.0f, 1.5f);
    scene.camera.fov = 0.2f;
    return object;
  }
  auto* material = createPluginObject<Mtl>(loader, MATERIAL_CLASS_ID, "KeloFastSSS", error);
  if (!material)
    return nullptr;
  setPluginParam(*material, "algorithm", receiver == Receiver::naiveScattering ? 0 : 1);
  setPluginParam(*material, "subdivs", 2);
  SceneNode block = box(Point3(400.0f, 400.0f, 200.0f), Point3(0.0f, 0.0f, -100.0f));
  block.materialSlot = scene.addMaterial(material);
  scene.nodes = {block};
  // Straight down onto the block's top.
  scene.camera.position = Point3(0.0f, 0.0f, 130.0f);
  scene.camera.target = Point3(0.0f, 0.0f, 0.0f);
  scene.camera.up = Point3(0.0f, 1.0f, 0.0f);
  scene.camera.fov = 0.2f;
  return object;
}

// A light switched off gives no light anywhere, as it gives none where the camera sees it lit directly: each light
// of the plug-ins, off, leaves the bounce-lit wall and the scattered light black; on, it lights them.
TEST(RenderCommand, ALightSwitchedOffGivesNoLightAnywhere) {
  LibraryLoader loader;
  for (const std::string& skipped : loader.LoadFolder(PLUGINS_DIR))
    ADD_FAILURE() << skipped;
  SceneDescriptionClassRegistration registration;
  RenderCommandOptions options;
  options.width = options.height = 6;
  options.samples = 1;
  options.threads = 2;
  const struct {
    const char* name;
    Receiver receiver;
  } receivers[] = {{"bounce-lit wall", Receiver::bouncedWall},
                   {"naive scattering", Receiver::naiveScattering},
                   {"prepass scattering", Receiver::prepassScattering}};
  for (const char* lightClass : {"KeloSun", "KeloIES", "KeloAmbientLight"})
    for (const auto& r : receivers)
      for (const int enabled : {1, 0}) {
        SCOPED_TRACE(testing::Message() << lightClass << ", " << r.name << ", enabled " << enabled);
        std::string error;
        SceneObject object = receiverScene(loader, lightClass, r.receiver, enabled, error);
        ASSERT_NE(object, nullptr) << error;
        KUtils::RenderedImage image;
        std::ostringstream err;
        ASSERT_TRUE(renderSceneView(*static_cast<SceneDescription*>(object.get()), SceneView::picture, options,
                                    loader, image, err))
            << err.str();
        float green = 0.0f;
        for (const KUtils::AColor& p : image.pixels)
          green += p.g / float(image.pixels.size());
        if (enabled)
          EXPECT_GT(green, 0.0f);
        else
          EXPECT_EQ(green, 0.0f);
      }
}

}  // namespace
