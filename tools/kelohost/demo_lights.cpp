#include "tools/kelohost/demo_lights.h"

#include <filesystem>
#include <fstream>

#include "tools/kelohost/plugin_objects.h"

namespace {

// A spot-like downlight of 8800 lm: 15000 cd within 10 degrees of its axis, nothing beyond 30 degrees.
const char* kBeamProfile =
    "IESNA:LM-63-2002\n"
    "[TEST] kelohost demo beam\n"
    "TILT=NONE\n"
    "1 8800 1 7 1 1 2 -0.1 0 0\n"
    "1 1 0\n"
    "0 10 20 25 30 90 180\n"
    "0\n"
    "15000 15000 12000 5000 0 0 0\n";

}  // namespace

bool addDemoLights(const LibraryLoader& loader, SceneDescription& scene, const std::string& profileFolder,
                   std::string& error) {
  std::error_code failed;
  std::filesystem::create_directories(profileFolder, failed);
  const std::string profilePath = (std::filesystem::path(profileFolder) / "demo_beam.ies").string();
  std::ofstream(profilePath) << kBeamProfile;
  if (!std::filesystem::is_regular_file(profilePath, failed)) {
    error = "cannot write the IES profile " + profilePath;
    return false;
  }
  LightObject* beam = createPluginObject<LightObject>(loader, LIGHT_CLASS_ID, "KeloIES", error);
  LightObject* fill = beam ? createPluginObject<LightObject>(loader, LIGHT_CLASS_ID, "KeloAmbientLight", error)
                           : nullptr;
  if (!fill) {
    if (beam)
      beam->DeleteThis();
    return false;
  }
  // Straight down from 2.8 above the ground just in front of the spheres, dimmed below the file's lumens.
  setPluginParam(*beam, "ies_file", profilePath.c_str());
  setPluginParam(*beam, "power", 4000.0f);
  setPluginParam(*beam, "shape_subdivs", 3);
  Matrix3 above;
  above.SetTrans(Point3(0.0f, -1.6f, 2.8f));
  scene.addHostLight(beam, above, Point3(0.0f, -1.6f, 0.0f));
  // A cool, faint fill on every surface.
  setPluginParam(*fill, "color", Color(0.05f, 0.06f, 0.08f));
  scene.addHostLight(fill, Matrix3(), Point3(0.0f, 0.0f, -1.0f));
  return true;
}
