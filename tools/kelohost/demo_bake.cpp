#include "tools/kelohost/demo_bake.h"

#include "tools/kelohost/plugin_objects.h"

bool addBakeCard(const LibraryLoader& loader, SceneDescription& scene, const SceneNode& target, std::string& error) {
  Mtl* bake = createPluginObject<Mtl>(loader, MATERIAL_CLASS_ID, "KeloVectorDisplBake", error);
  if (!bake)
    return false;
  // Both share texture space: the card's front covers it once, as the ball's surface does. An amount of 2 keeps
  // the offsets, up to the ball's diameter, inside the colour range.
  setPluginParam(*bake, "target_geometry", target.host.get());
  setPluginParam(*bake, "displacement_amount", 2.0f);
  bake->SetName("Vector displacement bake");
  // The card stands where the ball stands, its front towards the camera.
  const Point3 size = target.shape.size * 2.0f;
  scene.bakeNode = int(scene.nodes.size());
  scene.nodes.push_back(SceneNode{"bake card", {SceneShape::box, Point3(size.x, 0.02f, size.z), 0}, target.transform,
                                  scene.addMaterial(bake)});
  return true;
}
