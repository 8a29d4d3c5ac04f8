// The camera the render command looks through: the scene's own view, or a camera object of a loaded plug-in
// library placed at that view.
#pragma once

#include <host/camera_object.h>
#include <host/library_loader.h>
#include <kelorender/render_driver.h>

#include <memory>
#include <string>

#include "tools/kelohost/render_options.h"

class ChosenCamera {
 public:
  ChosenCamera() = default;
  ~ChosenCamera();
  ChosenCamera(const ChosenCamera&) = delete;
  ChosenCamera& operator=(const ChosenCamera&) = delete;

  // Places the camera the options ask for at the scene's view and makes it the scene's camera node: the scene's
  // own camera object when it is of that class, else a new one; false with a message when no loaded library offers
  // it. A new camera lives as long as this object, which must go before the libraries are unloaded.
  bool setUp(const RenderCommandOptions& options, const LibraryLoader& loader, CameraObject* sceneCamera,
             KUtils::RenderScene& scene, std::string& error);

 private:
  Object* made_ = nullptr;
  std::unique_ptr<INode> node_;
};
