#include "tools/kelohost/demo_scene.h"

#include <cstring>

#include "tools/kelohost/demo_sky.h"
#include "tools/kelohost/demo_lights.h"
#include "tools/kelohost/demo_textures.h"
#include "tools/kelohost/scene_description.h"

namespace {

// A new material of the named class from the loaded libraries; null when none offers it or it makes no material.
Mtl* newMaterial(const LibraryLoader& loader, const char* className, std::string& error) {
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      if (desc->SuperClassID() == MATERIAL_CLASS_ID && desc->ClassName() &&
          std::strcmp(desc->ClassName(), className) == 0) {
        // Class descriptors hand out their objects as the host's root class.
        auto* created = static_cast<Animatable*>(desc->Create(FALSE));
        if (auto* material = dynamic_cast<Mtl*>(created))
          return material;
        if (created)
          created->DeleteThis();
        error = std::string("the class ") + className + " made no material";
        return nullptr;
      }
  error = std::string("no plug-in library offers the material class ") + className;
  return nullptr;
}

// The id of a block's parameter by its scripting name, -1 when it has none.
ParamID paramId(IParamBlock2& block, const char* name) {
  for (int i = 0; i < block.GetDesc()->Count(); ++i)
    if (block.GetDesc()->GetParamDefByIndex(i).internalName == name)
      return block.GetDesc()->IndextoID(i);
  return -1;
}

// The exposure control of the loaded libraries, set as a photographer would for a low late-afternoon sun: f/8 at
// 1/250 s and ISO 100 (EV 14, a stop under the bright-sun rule), with a daylight white balance; null when no library
// offers it.
ToneOperator* newExposureControl(const LibraryLoader& loader) {
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      if (desc->SuperClassID() == TONE_OPERATOR_CLASS_ID && desc->ClassName() &&
          std::strcmp(desc->ClassName(), "Kelo Exposure Control") == 0) {
        auto* control = dynamic_cast<ToneOperator*>(static_cast<Animatable*>(desc->Create(FALSE)));
        if (IParamBlock2* block = control ? control->GetParamBlock(0) : nullptr) {
          block->SetValue(paramId(*block, "f_number"), 0, 8.0f);
          block->SetValue(paramId(*block, "shutter"), 0, 250.0f);
          block->SetValue(paramId(*block, "ISO"), 0, 100.0f);
          block->SetValue(paramId(*block, "wb_preset"), 0, 2);  // Daylight
        }
        return control;
      }
  return nullptr;
}

Matrix3 translation(float x, float y, float z) {
  Matrix3 tm;
  tm.SetTrans(Point3(x, y, z));
  return tm;
}

}  // namespace

SceneObject buildDemoScene(const LibraryLoader& loader, const std::string& assetFolder, std::string& error) {
  SceneObject object = newSceneDescription();
  auto* scene = static_cast<SceneDescription*>(object.get());
  if (!scene) {
    error = "no memory for the scene";
    return nullptr;
  }
  const struct {
    const char* className;
    const char* name;
  } materials[] = {{"KeloCarPaintMtl", "Car paint"}, {"KeloFlakesMtl", "Flakes"}};
  for (const auto& wanted : materials) {
    Mtl* material = newMaterial(loader, wanted.className, error);
    if (!material)
      return nullptr;
    material->SetName(wanted.name);
    if (std::strcmp(wanted.className, "KeloFlakesMtl") == 0) {
      // The flake layer alone shows only where flakes are: dense, large gold flakes make it a glittering shell.
      IParamBlock2& flakes = *material->GetParamBlock(0);
      flakes.SetValue(paramId(flakes, "flake_density"), 0, 3.0f);
      flakes.SetValue(paramId(flakes, "flake_scale"), 0, 0.03f);
      flakes.SetValue(paramId(flakes, "flake_color"), 0, Color(0.9f, 0.6f, 0.2f));
    }
    scene->addMaterial(material);
  }
  // The infinite plane as the ground at z = 0, and the two unit spheres resting on it side by side.
  SceneNode ground{"ground", {SceneShape::plane, Point3(), 0}, Matrix3(), -1};
  SceneNode carPaint{"car paint sphere", {SceneShape::sphere, Point3(1.0f, 1.0f, 1.0f), 128},
                     translation(-1.15f, 0.0f, 1.0f), 0};
  SceneNode flakes{"flakes sphere", {SceneShape::sphere, Point3(1.0f, 1.0f, 1.0f), 128}, translation(1.15f, 0.0f, 1.0f),
                   1};
  // Left of the car paint a smaller translucent ball in the fast subsurface-scattering material, filled by the
  // prepass: light spreads a few centimetres under its skin and comes through where it is thin.
  Mtl* translucent = newMaterial(loader, "KeloFastSSS", error);
  if (!translucent)
    return nullptr;
  translucent->SetName("Fast SSS");
  IParamBlock2& sss = *translucent->GetParamBlock(0);
  sss.SetValue(paramId(sss, "shallow_radius"), 0, 0.04f);
  sss.SetValue(paramId(sss, "deep_radius"), 0, 0.15f);
  sss.SetValue(paramId(sss, "back_radius"), 0, 0.2f);
  sss.SetValue(paramId(sss, "backscatter_depth"), 0, 0.6f);
  SceneNode sssBall{"translucent sphere", {SceneShape::sphere, Point3(0.6f, 0.6f, 0.6f), 96},
                    translation(-2.9f, -0.3f, 0.6f), scene->addMaterial(translucent)};
  scene->nodes = {ground, carPaint, flakes, sssBall};
  if (!addTexturedBox(loader, *scene, error))
    return nullptr;
  if (!addSunAndSky(loader, *scene, error) || !addDemoLights(loader, *scene, assetFolder, error))
    return nullptr;
  scene->camera.position = Point3(0.0f, -9.5f, 2.0f);
  scene->camera.target = Point3(0.0f, 0.0f, 1.2f);  // the horizon a third down the picture
  scene->camera.up = Point3(0.0f, 0.0f, 1.0f);
  scene->camera.fov = 0.78f;
  scene->setExposureControl(newExposureControl(loader));
  return object;
}
