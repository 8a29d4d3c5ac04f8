#include "tools/kelohost/demo_scene.h"

#include <host/camera_object.h>

#include "tools/kelohost/demo_bake.h"
#include "tools/kelohost/demo_lights.h"
#include "tools/kelohost/demo_sky.h"
#include "tools/kelohost/demo_textures.h"
#include "tools/kelohost/plugin_objects.h"
#include "tools/kelohost/scene_description.h"

namespace {

Matrix3 translation(float x, float y, float z) {
  Matrix3 tm;
  tm.SetTrans(Point3(x, y, z));
  return tm;
}

// A new material of the loaded libraries, named, in the scene's next slot; -1 with a message when no library offers
// the class.
int addNamedMaterial(const LibraryLoader& loader, SceneDescription& scene, const char* className, const char* name,
                     std::string& error) {
  Mtl* material = createPluginObject<Mtl>(loader, MATERIAL_CLASS_ID, className, error);
  if (!material)
    return -1;
  material->SetName(name);
  return scene.addMaterial(material);
}

}  // namespace

SceneObject buildDemoScene(const LibraryLoader& loader, const std::string& assetFolder, std::string& error) {
  SceneObject object = newSceneDescription();
  auto* scene = static_cast<SceneDescription*>(object.get());
  if (!scene) {
    error = "no memory for the scene";
    return nullptr;
  }
  const int carPaintSlot = addNamedMaterial(loader, *scene, "KeloCarPaintMtl", "Car paint", error);
  const int flakesSlot = carPaintSlot < 0 ? -1 : addNamedMaterial(loader, *scene, "KeloFlakesMtl", "Flakes", error);
  // Left of the car paint a smaller translucent ball in the fast subsurface-scattering material, filled by the
  // prepass: light spreads a few centimetres under its skin and comes through where it is thin.
  const int sssSlot = flakesSlot < 0 ? -1 : addNamedMaterial(loader, *scene, "KeloFastSSS", "Fast SSS", error);
  if (sssSlot < 0)
    return nullptr;
  // The flake layer alone shows only where flakes are: dense, large gold flakes make it a glittering shell.
  auto& flakes = *static_cast<Animatable*>(scene->GetReference(flakesSlot));
  setPluginParam(flakes, "flake_density", 3.0f);
  setPluginParam(flakes, "flake_scale", 0.03f);
  setPluginParam(flakes, "flake_color", Color(0.9f, 0.6f, 0.2f));
  auto& sss = *static_cast<Animatable*>(scene->GetReference(sssSlot));
  setPluginParam(sss, "shallow_radius", 0.04f);
  setPluginParam(sss, "deep_radius", 0.15f);
  setPluginParam(sss, "back_radius", 0.2f);
  setPluginParam(sss, "backscatter_depth", 0.6f);

  // The infinite plane as the ground at z = 0, the two unit spheres resting on it side by side and the ball.
  auto* plane = createPluginObject<Object>(loader, GEOMOBJECT_CLASS_ID, "KeloPlane", error);
  if (!plane)
    return nullptr;
  SceneNode ground{"ground", {SceneShape::plane, Point3(), 0}, Matrix3(), -1};
  ground.objectSlot = scene->addObject(plane);
  const SceneNode carPaint{"car paint sphere", {SceneShape::sphere, Point3(1.0f, 1.0f, 1.0f), 128},
                           translation(-1.15f, 0.0f, 1.0f), carPaintSlot};
  const SceneNode flakesBall{"flakes sphere", {SceneShape::sphere, Point3(1.0f, 1.0f, 1.0f), 128},
                             translation(1.15f, 0.0f, 1.0f), flakesSlot};
  const SceneNode sssBall{"translucent sphere", {SceneShape::sphere, Point3(0.6f, 0.6f, 0.6f), 96},
                          translation(-2.9f, -0.3f, 0.6f), sssSlot};
  scene->nodes = {ground, carPaint, flakesBall, sssBall};
  if (!addTexturedBox(loader, *scene, error) || !addBakeCard(loader, *scene, sssBall, error))
    return nullptr;
  if (!addSunAndSky(loader, *scene, error) || !addDemoLights(loader, *scene, assetFolder, error))
    return nullptr;
  scene->camera.position = Point3(0.0f, -9.5f, 2.0f);
  scene->camera.target = Point3(0.0f, 0.0f, 1.2f);  // the horizon a third down the picture
  scene->camera.up = Point3(0.0f, 0.0f, 1.0f);
  scene->camera.fov = 0.78f;
  // The dome camera that --camera dome looks through: a half-sphere at the scene's view.
  auto* dome = createPluginObject<GenCamera>(loader, CAMERA_CLASS_ID, "KeloDomeCamera", error);
  if (!dome)
    return nullptr;
  dome->SetFOV(0, 3.14159265f);
  scene->setCameraObject(dome);
  // Exposed as a photographer would for a low late-afternoon sun: f/8 at 1/250 s and ISO 100 (EV 14, a stop under
  // the bright-sun rule), with a daylight white balance.
  auto* exposure = createPluginObject<ToneOperator>(loader, TONE_OPERATOR_CLASS_ID, "Kelo Exposure Control", error);
  if (!exposure)
    return nullptr;
  setPluginParam(*exposure, "f_number", 8.0f);
  setPluginParam(*exposure, "shutter", 250.0f);
  setPluginParam(*exposure, "ISO", 100.0f);
  setPluginParam(*exposure, "wb_preset", 2);  // Daylight
  scene->setExposureControl(exposure);
  return object;
}
