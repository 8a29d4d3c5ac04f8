#include "tools/kelohost/demo_textures.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A new object of the named class and super class from the loaded libraries; null, with a message, when none offers
// it.
template <typename T>
T* create(const LibraryLoader& loader, SClass_ID superClass, const char* className, std::string& error) {
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      if (desc->SuperClassID() == superClass && desc->ClassName() && std::strcmp(desc->ClassName(), className) == 0) {
        auto* created = static_cast<Animatable*>(desc->Create(FALSE));
        if (auto* object = dynamic_cast<T*>(created))
          return object;
        if (created)
          created->DeleteThis();
        break;
      }
  error = std::string("no plug-in library offers the class ") + className;
  return nullptr;
}

// Sets a parameter of an object's first block by its scripting name, as a script would.
template <typename T>
void set(Animatable& object, const char* name, T value) {
  IParamBlock2* block = object.GetParamBlock(0);
  ParamBlockDesc2* desc = block ? block->GetDesc() : nullptr;
  for (int i = 0; desc && i < desc->Count(); ++i)
    if (desc->GetParamDefByIndex(i).internalName == name)
      block->SetValue(desc->IndextoID(i), 0, value);
}

}  // namespace

bool addTexturedBox(const LibraryLoader& loader, SceneDescription& scene, std::string& error) {
  Mtl* paint = create<Mtl>(loader, MATERIAL_CLASS_ID, "KeloCarPaintMtl", error);
  Texmap* multi = paint ? create<Texmap>(loader, TEXMAP_CLASS_ID, "KeloMultiSubTex", error) : nullptr;
  Texmap* composite = multi ? create<Texmap>(loader, TEXMAP_CLASS_ID, "KeloCompTex", error) : nullptr;
  Texmap* warm = composite ? create<Texmap>(loader, TEXMAP_CLASS_ID, "KeloColor", error) : nullptr;
  Texmap* shade = warm ? create<Texmap>(loader, TEXMAP_CLASS_ID, "KeloColor", error) : nullptr;
  if (!shade) {
    for (Animatable* made : {static_cast<Animatable*>(paint), static_cast<Animatable*>(multi),
                             static_cast<Animatable*>(composite), static_cast<Animatable*>(warm)})
      if (made)
        made->DeleteThis();
    return false;
  }
  // The top (material id 2): an orange times a light grey.
  set(*warm, "color", Color(1.0f, 0.55f, 0.1f));
  set(*shade, "color", Color(0.8f, 0.8f, 0.8f));
  set(*composite, "sourceA", warm);
  set(*composite, "sourceB", shade);
  set(*composite, "operator", 3);
  // The sides: a colour of their own each.
  const Color sides[6] = {Color(0.2f, 0.2f, 0.2f), Color(0.5f, 0.5f, 0.5f), Color(0.1f, 0.5f, 0.8f),
                          Color(0.2f, 0.7f, 0.3f), Color(0.8f, 0.2f, 0.3f), Color(0.6f, 0.3f, 0.8f)};
  for (int n = 1; n <= 6; ++n)
    set(*multi, ("color_" + std::to_string(n)).c_str(), sides[n - 1]);
  set(*multi, "texmap_2", composite);
  set(*paint, "texmap_base_color", multi);
  // A quick, plain paint: small flake maps.
  set(*paint, "flake_map_size", 64);
  paint->SetName("Multi-sub box");
  const int slot = scene.addMaterial(paint);
  // Behind the spheres, turned 35 degrees about z so that two sides and the top face the camera.
  const float c = std::cos(0.61f), s = std::sin(0.61f);
  const Matrix3 turned(Point3(c, s, 0.0f), Point3(-s, c, 0.0f), Point3(0.0f, 0.0f, 1.0f), Point3(0.0f, 2.6f, 0.7f));
  scene.nodes.push_back(SceneNode{"multi-sub box", {SceneShape::box, Point3(1.4f, 1.4f, 1.4f), 0}, turned, slot});
  return true;
}
