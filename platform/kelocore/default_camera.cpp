// The renderer's own perspective camera.
#include "kelocore/default_camera.h"

#include <cmath>

namespace KUtils {

SpaceTransform lookAtFrame(const TracePoint& position, const TracePoint& target, const Vector& up) {
  const Vector forward = normalize(target - position);
  Vector right = cross(forward, up);
  // When up is parallel to forward the cross product vanishes, and a fallback axis, z or else y,
  // gives the right vector.
  if (right.lengthSqr() < 1e-12f)
    right = cross(forward, std::fabs(forward.z) < 0.9f ? Vector(0.0f, 0.0f, 1.0f) : Vector(0.0f, 1.0f, 0.0f));
  right = normalize(right);
  // The third column is -forward, so the camera looks down its negative third axis; the
  // constructor negates it back.
  return SpaceTransform(right, cross(right, forward), -forward, position);
}

DefaultCamera::DefaultCamera(const SpaceTransform& frame, float fov, int width, int height)
    : position_(frame.offset), width_(width), height_(height) {
  right_ = normalize(frame.m[0]);
  up_ = normalize(frame.m[1]);
  forward_ = -normalize(frame.m[2]);
  // These are the half-widths of the image plane at distance one: a fov of pi/2 on 200x100 gives
  // scaleX_ 1 and scaleY_ 0.5.
  scaleX_ = std::tan(0.5f * fov);
  scaleY_ = width > 0 ? scaleX_ * float(height) / float(width) : scaleX_;
}

int DefaultCamera::getScreenRay(double x, double y, double, int, int, CameraRay& ray, float& start, float& end,
                                RayDerivatives& derivs, Color& weight) const {
  if (width_ <= 0 || height_ <= 0)
    return 0;
  // Pixel coordinates map to [-1, 1], with y flipped so that row 0 is the top of the image.
  const float sx = float(2.0 * x / width_ - 1.0) * scaleX_;
  const float sy = float(1.0 - 2.0 * y / height_) * scaleY_;
  const Vector d = forward_ + right_ * sx + up_ * sy;
  const float len = d.length();
  ray.origin = position_;
  ray.dir = d / len;
  start = 0.0f;
  end = cameraRayEnd;
  weight = Color(1.0f, 1.0f, 1.0f);
  derivs.dPdx = derivs.dPdy = Vector();
  // Derivatives of the normalised direction for one pixel step along x and y.
  const Vector stepX = right_ * (2.0f * scaleX_ / float(width_));
  const Vector stepY = up_ * (-2.0f * scaleY_ / float(height_));
  // The derivative of d/|d| drops the step's part along the ray and divides by |d|.
  derivs.dDdx = (stepX - ray.dir * dot(ray.dir, stepX)) / len;
  derivs.dDdy = (stepY - ray.dir * dot(ray.dir, stepY)) / len;
  return 1;
}

}  // namespace KUtils
