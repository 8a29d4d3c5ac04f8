#include "tools/kelohost/demo_textures.h"

#include <cmath>
#include <string>

#include "tools/kelohost/plugin_objects.h"

bool addTexturedBox(const LibraryLoader& loader, SceneDescription& scene, std::string& error) {
  Mtl* paint = createPluginObject<Mtl>(loader, MATERIAL_CLASS_ID, "KeloCarPaintMtl", error);
  Texmap* multi = paint ? createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloMultiSubTex", error) : nullptr;
  Texmap* composite = multi ? createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloCompTex", error) : nullptr;
  Texmap* warm = composite ? createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloColor", error) : nullptr;
  Texmap* shade = warm ? createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloColor", error) : nullptr;
  Texmap* normals = shade ? createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloNormalMap", error) : nullptr;
  Texmap* tilt = normals ? createPluginObject<Texmap>(loader, TEXMAP_CLASS_ID, "KeloColor", error) : nullptr;
  if (!tilt) {
    for (Animatable* made : {static_cast<Animatable*>(paint), static_cast<Animatable*>(multi),
                             static_cast<Animatable*>(composite), static_cast<Animatable*>(warm),
                             static_cast<Animatable*>(shade), static_cast<Animatable*>(normals)})
      if (made)
        made->DeleteThis();
    return false;
  }
  // The side facing the camera on the left (material id 5, the -x side): an orange times a light grey.
  setPluginParam(*warm, "color", Color(1.0f, 0.55f, 0.1f));
  setPluginParam(*shade, "color", Color(0.8f, 0.8f, 0.8f));
  setPluginParam(*composite, "sourceA", warm);
  setPluginParam(*composite, "sourceB", shade);
  setPluginParam(*composite, "operator", 3);
  // The sides: a colour of their own each.
  const Color sides[6] = {Color(0.2f, 0.2f, 0.2f), Color(0.5f, 0.5f, 0.5f), Color(0.1f, 0.5f, 0.8f),
                          Color(0.2f, 0.7f, 0.3f), Color(0.8f, 0.2f, 0.3f), Color(0.6f, 0.3f, 0.8f)};
  for (int n = 1; n <= 6; ++n)
    setPluginParam(*multi, ("color_" + std::to_string(n)).c_str(), sides[n - 1]);
  setPluginParam(*multi, "texmap_5", composite);
  setPluginParam(*paint, "texmap_base_color", multi);
  // The clear coat's normals lean towards each side's +u and +v corner: the sky's reflection in it turns with them.
  setPluginParam(*tilt, "color", Color(0.7f, 0.7f, 0.85f));
  setPluginParam(*normals, "normal_map", tilt);
  setPluginParam(*paint, "texmap_coat_bump", normals);
  setPluginParam(*paint, "texmap_coat_bump_multiplier", 100.0f);
  // A quick, plain paint: small flake maps.
  setPluginParam(*paint, "flake_map_size", 64);
  paint->SetName("Multi-sub box");
  const int slot = scene.addMaterial(paint);
  // Right of the spheres and behind them, turned 35 degrees about z so that two sides face the camera.
  const float c = std::cos(0.61f), s = std::sin(0.61f);
  const Matrix3 turned(Point3(c, s, 0.0f), Point3(-s, c, 0.0f), Point3(0.0f, 0.0f, 1.0f), Point3(3.0f, 1.9f, 0.7f));
  scene.nodes.push_back(SceneNode{"multi-sub box", {SceneShape::box, Point3(1.4f, 1.4f, 1.4f), 0}, turned, slot});
  return true;
}
