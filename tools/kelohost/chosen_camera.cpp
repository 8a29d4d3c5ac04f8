/*
 * Chooses the camera the render command looks through. A pinhole request only checks the field of
 * view and writes it into the scene camera. Any other request takes the scene's camera object when
 * its class is the dome camera, or else makes one from a loaded library, and hangs it on a new
 * node placed at the scene camera's view. The node and any camera made here live in this object.
 */
#include "tools/kelohost/chosen_camera.h"

#include <hostsdk.h>
#include <host/camera_object.h>

#include "tools/kelohost/plugin_objects.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr char kDomeClass[] = "KeloDomeCamera";

}  // namespace

ChosenCamera::~ChosenCamera() {
  // The node refers to the camera, so it goes first, before a camera made here is deleted.
  node_.reset();
  if (made_)
    made_->DeleteThis();
}

bool ChosenCamera::setUp(const RenderCommandOptions& options, const LibraryLoader& loader, CameraObject* sceneCamera,
                         KUtils::RenderScene& scene, std::string& error) {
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
  MSTR className;
  if (sceneCamera)
    sceneCamera->GetClassName(className);
  // A scene camera of another class, or no scene camera, casts to null and leads to a new camera.
  auto* camera = dynamic_cast<GenCamera*>(className == kDomeClass ? sceneCamera : nullptr);
  if (!camera) {
    camera = createPluginObject<GenCamera>(loader, CAMERA_CLASS_ID, kDomeClass, error);
    if (!camera)
      return false;
    made_ = camera;
    // A half-sphere by default: the dome shows everything in front of the camera.
    camera->SetFOV(0, kPi);
  }
  if (options.fovDegrees > 0.0)
    camera->SetFOV(0, float(options.fovDegrees) * kPi / 180.0f);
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
