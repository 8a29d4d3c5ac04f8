#include "tools/kelohost/demo_lights.h"

#include <filesystem>
#include <fstream>

#include "tools/kelohost/plugin_objects.h"

namespace {

// A film light's spot: about 200 000 lm, 500 000 cd within 10 degrees of its axis, nothing beyond 30 degrees (an
// HMI fresnel of a few kilowatts at its narrowest).
const char* kBeamProfile =
    "IESNA:LM-63-2002\n"
    "[TEST] kelohost demo beam\n"
    "TILT=NONE\n"
    "1 200000 1 7 1 1 2 -0.2 0 0\n"
    "1 1 0\n"
    "0 10 20 25 30 90 180\n"
    "0\n"
    "500000 500000 400000 160000 0 0 0\n";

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
  // Straight down from 3.5 m onto the ground in front of the spheres, at the profile's own lumens: a spot of about
  // 40 000 lx, brighter than the low sun on the ground around it.
  setPluginParam(*beam, "ies_file", profilePath.c_str());
  setPluginParam(*beam, "power", 200000.0f);
  setPluginParam(*beam, "shape_subdivs", 3);
  const Point3 spot(0.0f, -1.9f, 0.0f);
  Matrix3 above;
  above.SetTrans(spot + Point3(0.0f, 0.0f, 3.5f));
  scene.addHostLight(beam, above, spot);
  // A cool fill that lifts the shadows by a fixed amount in the picture whatever the exposure.
  setPluginParam(*fill, "color", Color(0.6f, 0.7f, 0.9f));
  setPluginParam(*fill, "intensity", 0.12f);
  setPluginParam(*fill, "compensate_exposure", 1);
  scene.addHostLight(fill, Matrix3(), Point3(0.0f, 0.0f, -1.0f));
  return true;
}
