// The base of the renderer SDK's cameras that turn image points and lens samples into rays, map world points back
// to the image, and are placed by a position and axes or by a look-at.
#pragma once

#include "camera.h"

namespace KUtils {

class Camera {
 public:
  virtual ~Camera() = default;

  // The ray through image point (x, y) and lens sample (s, t); derivatives only when derivs is not null. 0 when the
  // camera has no ray there.
  virtual int getScreenRay(double x, double y, float s, float t, CameraRay& ray, RayDerivatives* derivs) const = 0;
  // The rays of the packet's lanes; ok gets each lane's answer. 1 when every lane has its ray.
  virtual int getScreenRays(CameraRayPacket& packet, const double* xs, const double* ys, const float* ss,
                            const float* ts, unsigned char* ok, int withDerivatives) const = 0;
  // The image point where the ray through lens sample (s, t) towards world point p meets the image; 0 when none.
  virtual int mapToScreen(const TracePoint& p, double& x, double& y, float s, float t) const = 0;
  virtual void update() {}
  virtual void lookAt(const TracePoint& position, const TracePoint& target, const Vector& up) = 0;
  virtual void setTransform(const TracePoint& position, const Vector& forward, const Vector& up,
                            const Vector& right) = 0;
  // Values the owner keeps with the camera for its own use.
  virtual void setUserData(int value, float a, float b) = 0;
  // The distance of world point p in front of the camera, along the view direction.
  virtual double getDepth(const TracePoint& p) const = 0;
  // The image point of world point p without lens, and 1 / depth; 0 for a point not in front of the camera.
  virtual int project(const TracePoint& p, double& x, double& y, double& inverseDepth) const = 0;
};

}  // namespace KUtils
