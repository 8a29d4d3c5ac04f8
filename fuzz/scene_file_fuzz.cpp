// Scene files are hostile input: any bytes must load or fail with IO_ERROR, never crash, hang or leak.
// The seeds (fuzz/corpus/scene_file) are scenes of the host tests' classes saved by SaveScene.
#include "host/chunk_file.h"
#include "host/scene_file.h"
#include "platform/host/test_classes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RegisteredTestClasses classes;
  ChunkFileReader reader(std::vector<std::uint8_t>(data, data + size));
  std::vector<SceneObject> roots;
  const IOResult result = LoadScene(reader, roots);
  if (result != IO_OK && result != IO_ERROR) std::abort();
  if (result == IO_ERROR && !roots.empty()) std::abort();
  return 0;
}
