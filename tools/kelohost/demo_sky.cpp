#include "tools/kelohost/demo_sky.h"

#include "tools/kelohost/plugin_objects.h"

bool addSunAndSky(const LibraryLoader& loader, SceneDescription& scene, std::string& error) {
  LightObject* sun = createPluginObject<LightObject>(loader, LIGHT_CLASS_ID, "KeloSun", error);
  Texmap* sky = sun ? createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloSky", error) : nullptr;
  if (!sky) {
    if (sun)
      sun->DeleteThis();
    return false;
  }
  // A disc four times the real sun's softens the shadows' edges; 4 x 4 shadow rays keep their penumbrae smooth.
  setPluginParam(*sun, "size_multiplier", 4.0f);
  setPluginParam(*sun, "shadow_subdivs", 4);
  // A real sun's strength: the exposure control exposes the scene for it.
  setPluginParam(*sun, "intensity_multiplier", 1.0f);
  // The node's z axis points at the sun, 100 units from its target at the origin: low on the left in front, 20
  // degrees above the horizon, so that the shadows run long to the right behind.
  const Point3 toSun = Point3(-0.75f, -0.5f, 0.35f).Normalize();
  const Point3 x = (Point3(0.0f, 0.0f, 1.0f) ^ toSun).Normalize();
  scene.addHostLight(sun, Matrix3(x, toSun ^ x, toSun, toSun * 100.0f), Point3());
  sky->SetName("DefaultKeloSky");
  scene.setEnvironmentMap(sky);
  return true;
}
