// The headless host's scene files are hostile input: any bytes must load or fail with IO_ERROR, and a loaded scene
// must make its nodes and lights or fail with a message, never crash, hang or allocate without bound.
// The seeds (fuzz/corpus/kelohost_scene) are scenes saved by `kelohost render --save`: the built-in one (its
// materials' classes are unknown here, as in a host without the plug-ins), saved once without and once with the
// table that names its classes and their libraries, and one of nodes without materials.
#include "host/chunk_file.h"
#include "host/scene_file.h"
#include "tools/kelohost/scene_description.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SceneDescriptionClassRegistration registration;
  ChunkFileReader reader(std::vector<std::uint8_t>(data, data + size));
  std::vector<SceneObject> roots;
  const IOResult result = LoadScene(reader, roots);
  if (result != IO_OK && result != IO_ERROR) std::abort();
  for (const SceneObject& root : roots)
    if (auto* scene = dynamic_cast<SceneDescription*>(root.get())) {
      RenderableScene renderable;
      std::string error;
      if (!scene->makeRenderable(renderable, error) && error.empty()) std::abort();
    }
  return 0;
}
