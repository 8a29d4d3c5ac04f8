// Cameras: where a pixel's ray starts and where it goes, with its differentials across the pixel.
#pragma once

#include "trace_point.h"
#include "vector.h"

namespace KUtils {

struct CameraRay {
  TracePoint origin;
  Vector dir;
  Vector dOdx, dOdy, dDdx, dDdy;
};

class KeloCamera {
 public:
  virtual ~KeloCamera() = default;
  // The ray through the image point (x, y) in pixels, y downwards; 0 when the camera has no ray there.
  virtual int getScreenRay(double x, double y, CameraRay& ray) const = 0;
};

// A pinhole camera at a position looking along forward, with the horizontal field of view in radians.
class PinholeCamera : public KeloCamera {
 public:
  PinholeCamera(const TracePoint& position, const Vector& forward, const Vector& up, float fov, int width,
                int height);
  int getScreenRay(double x, double y, CameraRay& ray) const override;

 private:
  TracePoint position_;
  Vector forward_, right_, up_;
  float scaleX_, scaleY_;
  int width_, height_;
};

}  // namespace KUtils
