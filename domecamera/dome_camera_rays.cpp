// The dome camera's rays.
#include "domecamera/dome_camera_rays.h"

#include <algorithm>
#include <cmath>

using namespace KUtils;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The field of view stays inside (0, 2 pi]. The lower bound keeps it above zero.
constexpr float kMinFov = 1e-6f;
constexpr float kMaxFov = float(2.0 * kPi);
// The image offset and step of the central differences that give the direction derivatives.
constexpr float kDerivativeOffset = 0.01f;
// The step is twice the offset, so each derivative is a central difference across 0.02 pixels.
constexpr float kDerivativeStep = 0.02f;

}  // namespace

float DomeCameraRays::usableFov(float fov) {
  // NaN fails every comparison inside clamp, so it is caught here and replaced by the default.
  if (std::isnan(fov))
    return DomeSettings().fov;
  return std::clamp(fov, kMinFov, kMaxFov);
}

void DomeCameraRays::frameBegin(KeloRenderer* renderer) {
  renderer_ = renderer;
  if (!renderer)
    return;
  const FrameData& frame = renderer->frameData();
  // The frame time is truncated to a whole tick, so 160.75 becomes 160.
  const DomeSettings settings = settingsAt(TimeValue(frame.time));
  flipX_ = settings.flipX;
  flipY_ = settings.flipY;
  fov_ = usableFov(settings.fov);
  const SpaceTransform& camera = frame.cameraToWorld();
  position_ = camera.offset;
  axisX_ = camera.m[0];
  axisY_ = camera.m[1];
  axisZ_ = camera.m[2];
  width_ = frame.width;
  height_ = frame.height;
  halfWidth_ = float(width_) / 2.0f;
  halfHeight_ = float(height_) / 2.0f;
  // The pinhole looks where the dome looks; its image plane is finite only below half a turn.
  pinhole_.setTransform(TracePoint(position_.toVector()), -axisZ_, axisY_, axisX_);
  pinhole_.setImage(float(width_), float(height_), fov_);
  pinhole_.setLens(aperture, focusDistance);
  pinhole_.setAperture(1.0f, 0, 6, 0.0f, 0.0f);
}

Vector DomeCameraRays::domeDirection(double x, double y) const {
  // u and v run from -1 to 1 between opposite edges, with v pointing up. In a 64 x 48 image, (48,
  // 12) gives u = v = 0.5.
  const float u = float((x - width_ / 2.0) / halfWidth_);
  const float v = float((height_ / 2.0 - y) / halfHeight_);
  const float r = std::sqrt(u * u + v * v);
  Vector d(0.0f, 0.0f, -1.0f);
  // At the exact centre r is zero, and u / r would divide by zero. The ray stays on the view axis,
  // so the flips do not touch it.
  if (r != 0.0f) {
    // At the middle of an edge r = 1, so theta is fov / 2. Corners go beyond that, and angles past
    // pi wrap round behind the camera.
    const double theta = double(r) * fov_ / 2.0;
    const double s = std::sin(theta);
    d = Vector(float(u / r * s), float(v / r * s), float(-std::cos(theta)));
    if (flipX_)
      d.x = -d.x;
    if (flipY_)
      d.y = -d.y;
  }
  // The camera's axes carry the local direction into the world.
  return normalize(axisX_ * d.x + axisY_ * d.y + axisZ_ * d.z);
}

int DomeCameraRays::screenRay(double x, double y, CameraRay& ray, float& start, float& end,
                              RayDerivatives& derivs) const {
  // Without an image there is no image centre to measure from.
  if (width_ <= 0 || height_ <= 0)
    return 0;
  ray.origin = position_;
  ray.dir = domeDirection(x, y);
  // Every ray leaves the same point, so the position derivatives are zero.
  derivs.dPdx = derivs.dPdy = Vector();
  derivs.dDdx = (domeDirection(x + kDerivativeOffset, y) - domeDirection(x - kDerivativeOffset, y)) / kDerivativeStep;
  derivs.dDdy = (domeDirection(x, y + kDerivativeOffset) - domeDirection(x, y - kDerivativeOffset)) / kDerivativeStep;
  start = 0.0f;
  end = cameraRayEnd;
  return 1;
}

int DomeCameraRays::getScreenRay(double x, double y, double, int, int, CameraRay& ray, float& start, float& end,
                                 RayDerivatives& derivs, KUtils::Color&) const {
  return screenRay(x, y, ray, start, end, derivs);
}

int DomeCameraRays::getScreenRays(CameraRayPacket& packet, const double* xs, const double* ys, const int*,
                                  const int*) const {
  // A negative count gives no lanes, and a count above maxLanes is cut so the packet's arrays are
  // not overrun.
  const int count = std::clamp(packet.count, 0, int(CameraRayPacket::maxLanes));
  std::fill(packet.start, packet.start + count, 0.0f);
  std::fill(packet.end, packet.end + count, cameraRayEnd);
  packet.cameraRays = 1;
  int all = 1;
  for (int lane = 0; lane < count; ++lane) {
    CameraRay ray;
    RayDerivatives derivs;
    if (screenRay(xs[lane], ys[lane], ray, packet.start[lane], packet.end[lane], derivs)) {
      packet.setCameraRay(lane, ray);
      packet.setWeight(lane, KUtils::Color(1.0f, 1.0f, 1.0f));
      packet.setDerivatives(lane, derivs);
    } else {
      // An empty segment far away: the lane traces nothing and brings nothing back.
      packet.start[lane] = packet.end[lane] = -cameraRayEnd;
      packet.setWeight(lane, KUtils::Color(0.0f, 0.0f, 0.0f));
      all = 0;
    }
  }
  // The result is 1 only when every lane got a ray. An empty packet also gives 1.
  return all;
}
