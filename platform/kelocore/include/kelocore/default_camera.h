// The renderer's own perspective camera, for a render whose camera object brings no camera of its own.
#pragma once

#include "camera.h"
#include "space_transform.h"

namespace KUtils {

// The camera frame of an eye at position looking at target: rows right, up and backward (the camera looks along
// -Z). An up along the view keeps the world's other axis as up.
SpaceTransform lookAtFrame(const TracePoint& position, const TracePoint& target, const Vector& up);

class DefaultCamera : public KeloCamera {
 public:
  // frame: camera to world, looking along -Z; fov: horizontal, radians.
  DefaultCamera(const SpaceTransform& frame, float fov, int width, int height);
  int getScreenRay(double x, double y, double time, int sampleIndex, int pass, CameraRay& ray, float& start,
                   float& end, RayDerivatives& derivs, Color& weight) const override;

 private:
  TracePoint position_;
  Vector forward_, right_, up_;
  float scaleX_, scaleY_;
  int width_, height_;
};

}  // namespace KUtils
