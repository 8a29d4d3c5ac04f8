#include "tools/kelohost/chosen_camera.h"

#include <hostsdk.h>
#include <host/camera_object.h>

#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

// A new camera object of the named class from the loaded libraries; null with a message when none offers it.
GenCamera* newCamera(const LibraryLoader& loader, const char* className, std::string& error) {
  for (const auto& library : loader.Libraries())
    for (ClassDesc* desc : library->classes)
      if (desc->SuperClassID() == CAMERA_CLASS_ID && desc->ClassName() && std::strcmp(desc->ClassName(), className) == 0) {
        // Class descriptors hand out their objects as the host's root class.
        auto* created = static_cast<Animatable*>(desc->Create(FALSE));
        if (auto* camera = dynamic_cast<GenCamera*>(created))
          return camera;
        if (created)
          created->DeleteThis();
        error = std::string("the class ") + className + " made no camera";
        return nullptr;
      }
  error = std::string("no plug-in library offers the camera class ") + className;
  return nullptr;
}

}  // namespace

ChosenCamera::~ChosenCamera() {
  node_.reset();
  if (camera_)
    camera_->DeleteThis();
}

bool ChosenCamera::setUp(const RenderCommandOptions& options, const LibraryLoader& loader, KUtils::RenderScene& scene,
                         std::string& error) {
  if (options.camera == "pinhole") {
    // A flat image plane holds less than half a turn.
    if (options.fovDegrees >= 180.0) {
      error = "its field of view is below 180 degrees";
      return false;
    }
    if (options.fovDegrees > 0.0)
      scene.camera.fov = float(options.fovDegrees) * kPi / 180.0f;
    return true;
  }
  GenCamera* camera = newCamera(loader, "KeloDomeCamera", error);
  if (!camera)
    return false;
  camera_ = camera;
  // A half-sphere by default: the dome shows everything in front of the camera.
  camera->SetFOV(0, options.fovDegrees > 0.0 ? float(options.fovDegrees) * kPi / 180.0f : kPi);
  const KUtils::RenderCamera& view = scene.camera;
  const KUtils::SpaceTransform frame = KUtils::lookAtFrame(
      KUtils::TracePoint(view.position.x, view.position.y, view.position.z),
      KUtils::TracePoint(view.target.x, view.target.y, view.target.z), KUtils::Vector(view.up.x, view.up.y, view.up.z));
  Matrix3 tm;
  for (int row = 0; row < 3; ++row)
    tm.SetRow(row, Point3(frame.m[row].x, frame.m[row].y, frame.m[row].z));
  tm.SetRow(3, view.position);
  node_ = std::make_unique<INode>();
  node_->SetName("Dome camera");
  node_->SetNodeTM(0, tm);
  node_->SetObjectRef(camera);
  scene.cameraNode = node_.get();
  return true;
}
