// What the renderer knows of the frame it renders: its time, the camera's place and axes, the image size.
#pragma once

#include "space_transform.h"

namespace KUtils {

struct FrameData {
  double time = 0.0;
  int width = 0, height = 0;

  // Rows: the camera's X (image right), Y (image up) and Z axes in world space, the camera looking along -Z;
  // offset: the camera position.
  const SpaceTransform& cameraToWorld() const { return cameraToWorld_; }
  const SpaceTransform& worldToCamera() const { return worldToCamera_; }
  const TracePoint& cameraPosition() const { return cameraToWorld_.offset; }
  void setCamera(const SpaceTransform& cameraToWorld) {
    cameraToWorld_ = cameraToWorld;
    worldToCamera_ = cameraToWorld.inverse();
  }

 private:
  SpaceTransform cameraToWorld_, worldToCamera_;
};

}  // namespace KUtils
