// The pinhole camera.
#include "kelocore/camera.h"

#include <cmath>

namespace KUtils {

PinholeCamera::PinholeCamera(const TracePoint& position, const Vector& forward, const Vector& up, float fov,
                             int width, int height)
    : position_(position), width_(width), height_(height) {
  forward_ = normalize(forward);
  right_ = normalize(cross(forward_, up));
  up_ = cross(right_, forward_);
  scaleX_ = std::tan(0.5f * fov);
  scaleY_ = width > 0 ? scaleX_ * float(height) / float(width) : scaleX_;
}

int PinholeCamera::getScreenRay(double x, double y, CameraRay& ray) const {
  if (width_ <= 0 || height_ <= 0)
    return 0;
  const float sx = float(2.0 * x / width_ - 1.0) * scaleX_;
  const float sy = float(1.0 - 2.0 * y / height_) * scaleY_;
  const Vector d = forward_ + right_ * sx + up_ * sy;
  const float len = d.length();
  ray.origin = position_;
  ray.dir = d / len;
  ray.dOdx = ray.dOdy = Vector();
  // Derivatives of the normalised direction for one pixel step along x and y.
  const Vector stepX = right_ * (2.0f * scaleX_ / float(width_));
  const Vector stepY = up_ * (-2.0f * scaleY_ / float(height_));
  ray.dDdx = (stepX - ray.dir * dot(ray.dir, stepX)) / len;
  ray.dDdy = (stepY - ray.dir * dot(ray.dir, stepY)) / len;
  return 1;
}

}  // namespace KUtils
