#include "domecamera/dome_camera_rays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KUtils {
namespace {

constexpr float kPi = 3.14159265f;

// The dome part with settings of the test's choosing.
class FixedDome : public DomeCameraRays {
 public:
  DomeSettings settings;
  TimeValue askedTime = -1;

 protected:
  DomeSettings settingsAt(TimeValue t) override {
    askedTime = t;
    return settings;
  }
};

// A renderer whose frame has a tilted camera away from the origin.
struct Frame {
  KeloCore core;
  KeloRenderer renderer{core, 1};
  SpaceTransform camera;

  Frame(int width = 64, int height = 48) {
    const Vector x = normalize(Vector(1.0f, 1.0f, 0.0f)), z = normalize(Vector(-1.0f, 1.0f, 1.0f));
    camera = SpaceTransform(x, cross(z, x), z, TracePoint(3.0, -2.0, 1.5));
    renderer.frameData().setCamera(camera);
    renderer.frameData().width = width;
    renderer.frameData().height = height;
    renderer.frameData().time = 160.75;
  }
  // The angle between a world direction and the camera's view axis (-Z).
  float angleFromAxis(const Vector& dir) const { return std::acos(std::clamp(-dot(dir, camera.m[2]), -1.0f, 1.0f)); }
};

FixedDome dome(Frame& frame, float fov, int flipX = 0, int flipY = 0) {
  FixedDome camera;
  camera.settings = DomeSettings{flipX, flipY, fov};
  camera.frameBegin(&frame.renderer);
  return camera;
}

// Over a grid of image points and fields of view the ray's angle from the view axis is r fov / 2, where r is the
// point's normalised distance from the image centre.
TEST(DomeCameraRays, TheAngleFromTheAxisGrowsLinearlyWithTheDistanceFromTheCentre) {
  Frame frame;
  for (float fov : {kPi / 4.0f, kPi / 2.0f, kPi, 1.5f * kPi}) {
    const FixedDome camera = dome(frame, fov);
    for (double x = 0.0; x <= 64.0; x += 4.0)
      for (double y = 0.0; y <= 48.0; y += 4.0) {
        const double u = (x - 32.0) / 32.0, v = (24.0 - y) / 24.0;
        const double r = std::sqrt(u * u + v * v);
        const double expected = r * fov / 2.0;
        // Angles beyond half a turn come back: the dome wraps past the back of the camera.
        const double wrapped = std::fabs(std::remainder(expected, 2.0 * kPi));
        const Vector dir = camera.domeDirection(x, y);
        EXPECT_NEAR(dir.length(), 1.0f, 1e-6f);
        EXPECT_NEAR(frame.angleFromAxis(dir), wrapped, 2e-3) << fov << " " << x << "," << y;
      }
  }
}

// The exact image centre looks along -Z whatever the flips; the flips mirror the image.
TEST(DomeCameraRays, TheCentreLooksAlongTheAxisAndTheFlipsMirror) {
  Frame frame;
  const FixedDome plain = dome(frame, kPi);
  const Vector right = plain.domeDirection(48.0, 24.0), up = plain.domeDirection(32.0, 12.0);
  // fov = pi: the middles of the edges are perpendicular to the view axis.
  EXPECT_NEAR(dot(plain.domeDirection(64.0, 24.0), frame.camera.m[2]), 0.0f, 1e-6f);
  EXPECT_NEAR(dot(plain.domeDirection(32.0, 0.0), frame.camera.m[2]), 0.0f, 1e-6f);
  EXPECT_GT(dot(right, frame.camera.m[0]), 0.5f);
  EXPECT_GT(dot(up, frame.camera.m[1]), 0.5f);
  for (int flipX : {0, 1})
    for (int flipY : {0, 1}) {
      const FixedDome camera = dome(frame, kPi, flipX, flipY);
      const Vector centre = camera.domeDirection(32.0, 24.0);
      EXPECT_NEAR(dot(centre, frame.camera.m[2]), -1.0f, 1e-6f) << flipX << flipY;
      const Vector flippedRight = camera.domeDirection(48.0, 24.0);
      const Vector flippedUp = camera.domeDirection(32.0, 12.0);
      EXPECT_NEAR(dot(flippedRight, frame.camera.m[0]), (flipX ? -1.0f : 1.0f) * dot(right, frame.camera.m[0]), 1e-6f);
      EXPECT_NEAR(dot(flippedUp, frame.camera.m[1]), (flipY ? -1.0f : 1.0f) * dot(up, frame.camera.m[1]), 1e-6f);
    }
}

// At the centre a pixel step turns the ray by fov / W (and fov / H vertically, scaled to the image's height).
TEST(DomeCameraRays, TheCentreDerivativesAreTheAnalyticOnes) {
  Frame frame;
  for (float fov : {kPi / 4.0f, kPi, 1.5f * kPi}) {
    const FixedDome camera = dome(frame, fov);
    CameraRay ray;
    RayDerivatives derivs;
    float start = 5.0f, end = 0.0f;
    Color weight(7.0f);
    ASSERT_EQ(camera.getScreenRay(32.0, 24.0, 0.0, 0, 0, ray, start, end, derivs, weight), 1);
    EXPECT_NEAR(dot(derivs.dDdx, frame.camera.m[0]), fov / 64.0f, 1e-3f * fov / 64.0f) << fov;
    EXPECT_NEAR(dot(derivs.dDdy, frame.camera.m[1]), -fov / 48.0f, 1e-3f * fov / 48.0f) << fov;
    EXPECT_EQ(derivs.dPdx, Vector());
    EXPECT_EQ(derivs.dPdy, Vector());
    EXPECT_EQ(ray.origin.x, 3.0);
    EXPECT_EQ(ray.origin.y, -2.0);
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 999999984306749440.0f);
  }
}

// The batch gives every lane its single ray, narrowed origin included; the empty packet succeeds.
TEST(DomeCameraRays, TheBatchEqualsSingleRays) {
  Frame frame;
  const FixedDome camera = dome(frame, 1.3f * kPi, 1, 0);
  CameraRayPacket packet;
  packet.count = CameraRayPacket::maxLanes;
  double xs[64], ys[64];
  int indices[64] = {}, passes[64] = {};
  for (int lane = 0; lane < 64; ++lane) {
    xs[lane] = 0.5 + lane;
    ys[lane] = 47.5 - 0.73 * lane;
  }
  ASSERT_EQ(camera.getScreenRays(packet, xs, ys, indices, passes), 1);
  EXPECT_EQ(packet.cameraRays, 1);
  for (int lane = 0; lane < 64; ++lane) {
    CameraRay ray;
    RayDerivatives derivs;
    float start = 0.0f, end = 0.0f;
    Color weight;
    camera.getScreenRay(xs[lane], ys[lane], 0.0, 0, 0, ray, start, end, derivs, weight);
    EXPECT_EQ(packet.cameraRay(lane).dir, ray.dir);
    EXPECT_EQ(packet.cameraRay(lane).origin.z, double(float(ray.origin.z)));
    EXPECT_EQ(packet.derivatives(lane).dDdx, derivs.dDdx);
    EXPECT_EQ(packet.derivatives(lane).dDdy, derivs.dDdy);
    EXPECT_EQ(packet.start[lane], 0.0f);
    EXPECT_EQ(packet.end[lane], cameraRayEnd);
    EXPECT_EQ(packet.weight(lane), Color(1.0f, 1.0f, 1.0f));
  }
  packet.count = 0;
  EXPECT_EQ(camera.getScreenRays(packet, xs, ys, indices, passes), 1);
}

// An image without width or height has no centre: every ray fails, and the batch's lanes are emptied.
TEST(DomeCameraRays, AnEmptyImageHasNoRays) {
  for (const auto& size : {std::pair<int, int>{0, 48}, std::pair<int, int>{64, 0}}) {
    Frame frame(size.first, size.second);
    const FixedDome camera = dome(frame, kPi);
    CameraRay ray;
    RayDerivatives derivs;
    float start = 0.0f, end = 0.0f;
    Color weight;
    EXPECT_EQ(camera.getScreenRay(0.0, 0.0, 0.0, 0, 0, ray, start, end, derivs, weight), 0);
    CameraRayPacket packet;
    packet.count = 2;
    const double xs[2] = {0.0, 1.0}, ys[2] = {0.0, 1.0};
    const int zeros[2] = {};
    EXPECT_EQ(camera.getScreenRays(packet, xs, ys, zeros, zeros), 0);
    for (int lane = 0; lane < 2; ++lane) {
      EXPECT_EQ(packet.start[lane], -cameraRayEnd);
      EXPECT_EQ(packet.end[lane], -cameraRayEnd);
      EXPECT_EQ(packet.weight(lane), Color(0.0f, 0.0f, 0.0f));
    }
  }
}

// Fields of view outside (0, 2 pi] never reach the mapping.
TEST(DomeCameraRays, TheFieldOfViewStaysInItsRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float fov, used;
  } cases[] = {{kPi, kPi}, {2.0f * kPi, 2.0f * kPi}, {7.0f, 2.0f * kPi}, {nan, 0.785398f}};
  for (const auto& c : cases)
    EXPECT_EQ(DomeCameraRays::usableFov(c.fov), c.used) << c.fov;
  for (float fov : {0.0f, -1.0f}) {
    EXPECT_GT(DomeCameraRays::usableFov(fov), 0.0f);
    Frame frame;
    const Vector dir = dome(frame, fov).domeDirection(10.0, 10.0);
    EXPECT_NEAR(dot(dir, frame.camera.m[2]), -1.0f, 1e-5f) << fov;
  }
}

// Frame begin reads the settings at the frame's time and sets the pinhole up along the dome's axis, its field of
// view kept below half a turn.
TEST(DomeCameraRays, FrameBeginSetsThePinholeUp) {
  Frame frame;
  FixedDome camera;
  camera.settings = DomeSettings{1, 1, 1.5f * kPi};
  camera.aperture = 0.25f;
  camera.focusDistance = 3.0f;
  camera.frameBegin(&frame.renderer);
  EXPECT_EQ(camera.askedTime, 160);
  EXPECT_EQ(camera.flipX(), 1);
  EXPECT_EQ(camera.flipY(), 1);
  const PinholeCamera& pinhole = camera.pinhole();
  EXPECT_EQ(pinhole.forward(), -frame.camera.m[2]);
  EXPECT_EQ(pinhole.up(), frame.camera.m[1]);
  EXPECT_EQ(pinhole.right(), frame.camera.m[0]);
  EXPECT_EQ(pinhole.position().x, 3.0);
  EXPECT_EQ(pinhole.width(), 64.0f);
  EXPECT_EQ(pinhole.height(), 48.0f);
  EXPECT_LT(pinhole.fov(), kPi);
  EXPECT_GT(pinhole.pixelScaleX(), 0.0f);
  EXPECT_EQ(pinhole.pixelScaleY(), -pinhole.pixelScaleX());
  EXPECT_EQ(pinhole.aperture(), 0.25f);
  EXPECT_EQ(pinhole.focusDistance(), 3.0f);
  EXPECT_EQ(pinhole.centreBias(), 1.0f);
  EXPECT_EQ(pinhole.blades(), 0);
  EXPECT_EQ(pinhole.bladeCount(), 6);
}

}  // namespace
}  // namespace KUtils
