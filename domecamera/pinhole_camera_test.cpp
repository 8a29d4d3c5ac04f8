#include "domecamera/pinhole_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KUtils {
namespace {

constexpr float kPi = 3.14159265f;

// A camera away from the origin looking along a tilted axis, with a wide lens.
PinholeCamera lensCamera(int blades = 0) {
  PinholeCamera camera;
  camera.lookAt(TracePoint(1.0, -5.0, 2.0), TracePoint(0.5, 0.0, 1.0), Vector(0.0f, 0.0f, 1.0f));
  camera.setImage(64.0f, 48.0f, 1.0f);
  camera.setLens(0.3f, 4.0f);
  camera.setAperture(1.0f, blades, 5, 0.4f, 0.0f);
  return camera;
}

const float lensSamples[][2] = {{0.0f, 0.0f}, {0.9f, 0.1f}, {0.5f, 0.5f}, {0.25f, 0.8f}, {0.99f, 0.99f}};
const double imagePoints[][2] = {{32.0, 24.0}, {0.5, 0.5}, {63.5, 10.0}, {17.25, 47.0}};

TEST(PinholeCamera, ConstructionGivesEveryFieldAValue) {
  const PinholeCamera camera;
  EXPECT_EQ(camera.forward(), Vector(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(camera.up(), Vector(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(camera.right(), Vector(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(camera.fov(), 0.785398f);
  EXPECT_EQ(camera.width(), 320.0f);
  EXPECT_EQ(camera.height(), 400.0f);
  EXPECT_EQ(camera.aperture(), 0.0f);
  EXPECT_EQ(camera.focusDistance(), 1.0f);
  EXPECT_EQ(camera.centreBias(), 1.0f);
  EXPECT_EQ(camera.blades(), 0);
  EXPECT_EQ(camera.bladeCount(), 6);
  EXPECT_EQ(camera.bladeRotation(), 0.0f);
  EXPECT_EQ(camera.anisotropy(), 0.0f);
  EXPECT_NEAR(camera.pixelScaleX(), 2.0f * std::tan(0.785398f / 2.0f) / 320.0f, 1e-9f);
  EXPECT_EQ(camera.pixelScaleY(), -camera.pixelScaleX());
}

// Every lens sample's ray through an image point passes through one point of the focal plane, for the circular
// and the polygonal aperture.
TEST(PinholeCamera, EveryLensSamplesRayMeetsTheFocalPlaneAtOnePoint) {
  for (int blades : {0, 1}) {
    const PinholeCamera camera = lensCamera(blades);
    for (const auto& point : imagePoints) {
      CameraRay first;
      camera.getScreenRay(point[0], point[1], 0.0f, 0.0f, first, nullptr);
      const TracePoint focal = pointAlong(first.origin, first.dir, 4.0 / dot(first.dir, camera.forward()));
      for (const auto& lens : lensSamples) {
        CameraRay ray;
        ASSERT_EQ(camera.getScreenRay(point[0], point[1], lens[0], lens[1], ray, nullptr), 1);
        const Vector fromEye = ray.origin - camera.position();
        EXPECT_NEAR(dot(fromEye, camera.forward()), 0.0f, 1e-6f);
        const TracePoint hit = pointAlong(ray.origin, ray.dir, 4.0 / dot(ray.dir, camera.forward()));
        EXPECT_NEAR((hit - focal).length(), 0.0f, 1e-4f) << blades << " " << lens[0] << "," << lens[1];
      }
    }
  }
}

// A point of any ray projects back, through the ray's lens sample, to the ray's image point.
TEST(PinholeCamera, APointOfARayMapsBackToItsImagePoint) {
  const PinholeCamera camera = lensCamera();
  for (const auto& point : imagePoints)
    for (const auto& lens : lensSamples)
      for (double distance : {0.5, 4.0, 30.0}) {
        CameraRay ray;
        camera.getScreenRay(point[0], point[1], lens[0], lens[1], ray, nullptr);
        double x = -1.0, y = -1.0;
        ASSERT_EQ(camera.mapToScreen(pointAlong(ray.origin, ray.dir, distance), x, y, lens[0], lens[1]), 1);
        EXPECT_NEAR(x, point[0], 1e-3);
        EXPECT_NEAR(y, point[1], 1e-3);
      }
}

// Behind or on the lens plane there is no image point: no mirrored projection, no division by zero.
TEST(PinholeCamera, PointsNotInFrontOfTheLensHaveNoImagePoint) {
  const PinholeCamera camera = lensCamera();
  const TracePoint behind = pointAlong(camera.position(), camera.forward(), -3.0);
  const TracePoint onPlane = camera.position() + camera.right() * 2.0f;
  double x = 5.0, y = 5.0, inverseDepth = 5.0;
  for (const TracePoint& p : {behind, onPlane}) {
    EXPECT_EQ(camera.mapToScreen(p, x, y, 0.5f, 0.5f), 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(camera.project(p, x, y, inverseDepth), 0);
  }
  const TracePoint ahead = pointAlong(camera.position(), camera.forward(), 2.0);
  ASSERT_EQ(camera.project(ahead, x, y, inverseDepth), 1);
  EXPECT_NEAR(x, 32.0, 1e-4);
  EXPECT_NEAR(y, 24.0, 1e-4);
  EXPECT_NEAR(inverseDepth, 0.5, 1e-6);
  EXPECT_NEAR(camera.getDepth(ahead), 2.0, 1e-6);
}

// Over a midpoint grid of samples the circular lens's mean of a^2 + b^2 is A^2 / 2: the radial sample spreads
// the points evenly over the disc.
TEST(PinholeCamera, TheCircularLensCoversTheDiscEvenly) {
  PinholeCamera camera;
  camera.setLens(0.8f, 1.0f);
  const int n = 64;
  double sum = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      float a = 0.0f, b = 0.0f;
      camera.lensOffset((i + 0.5f) / n, (j + 0.5f) / n, a, b);
      EXPECT_LE(a * a + b * b, 0.64f * 1.0001f);
      sum += double(a) * a + double(b) * b;
    }
  EXPECT_NEAR(sum / (n * n), 0.64 / 2.0, 1e-4);
}

// With t running from 0 to 1 the lens points walk once around the polygon, from the corner at the rotation.
TEST(PinholeCamera, ThePolygonWalkStartsAtTheRotationCorner) {
  PinholeCamera camera;
  camera.setLens(1.0f, 1.0f);
  camera.setAperture(1.0f, 1, 5, 0.3f, 0.0f);
  for (int k = 0; k <= 5; ++k) {
    float a = 0.0f, b = 0.0f;
    camera.lensOffset(1.0f, float(k) / 5.0f, a, b);
    const float angle = 0.3f + 2.0f * kPi * float(k) / 5.0f;
    EXPECT_NEAR(a, std::cos(angle), 1e-5f) << k;
    EXPECT_NEAR(b, std::sin(angle), 1e-5f) << k;
  }
  // Half way between two corners lies the middle of the edge.
  float a = 0.0f, b = 0.0f;
  camera.lensOffset(1.0f, 0.1f, a, b);
  EXPECT_NEAR(a, 0.5f * (std::cos(0.3f) + std::cos(0.3f + 2.0f * kPi / 5.0f)), 1e-5f);
  // A blade count below 3 is a circular aperture.
  camera.setAperture(1.0f, 1, 2, 0.0f, 0.0f);
  camera.lensOffset(1.0f, 0.25f, a, b);
  EXPECT_NEAR(a, 0.0f, 1e-6f);
  EXPECT_NEAR(b, 1.0f, 1e-6f);
}

TEST(PinholeCamera, AnisotropyStretchesOneLensAxisAndSqueezesTheOther) {
  PinholeCamera camera;
  camera.setLens(1.0f, 1.0f);
  const struct {
    float anisotropy, scaleA, scaleB;
  } cases[] = {{0.5f, 2.0f, 0.5f}, {-0.5f, 0.5f, 2.0f}, {0.0f, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    camera.setAperture(1.0f, 0, 6, 0.0f, c.anisotropy);
    float a = 0.0f, b = 0.0f, a2 = 0.0f, b2 = 0.0f;
    camera.lensOffset(1.0f, 0.0f, a, b);
    camera.lensOffset(1.0f, 0.25f, a2, b2);
    EXPECT_NEAR(a, c.scaleA, 1e-6f);
    EXPECT_NEAR(b2, c.scaleB, 1e-6f);
  }
  // At +-1 the lens would divide by zero: the anisotropy stays inside (-1, 1).
  for (float g : {1.0f, -1.0f, 7.0f}) {
    camera.setAperture(1.0f, 0, 6, 0.0f, g);
    EXPECT_LT(std::fabs(camera.anisotropy()), 1.0f);
    float a = 0.0f, b = 0.0f;
    camera.lensOffset(0.7f, 0.1f, a, b);
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(b));
  }
}

// Focus distances of 0 or below, and fields of view beyond the finite image plane, are kept in range.
TEST(PinholeCamera, FocusAndFieldOfViewStayInRange) {
  PinholeCamera camera;
  for (float focus : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    camera.setLens(0.5f, focus);
    EXPECT_GT(camera.focusDistance(), 0.0f) << focus;
    CameraRay ray;
    camera.getScreenRay(10.0, 10.0, 0.5f, 0.5f, ray, nullptr);
    EXPECT_GT(dot(ray.dir, camera.forward()), 0.0f) << focus;
  }
  for (float fov : {kPi, 1.5f * kPi, 2.0f * kPi}) {
    camera.setImage(32.0f, 32.0f, fov);
    EXPECT_GT(camera.pixelScaleX(), 0.0f) << fov;
    EXPECT_TRUE(std::isfinite(camera.pixelScaleX())) << fov;
  }
}

// The direction derivatives are those of the normalised direction: central differences agree.
TEST(PinholeCamera, DirectionDerivativesMatchCentralDifferences) {
  const PinholeCamera camera = lensCamera();
  for (const auto& point : imagePoints) {
    CameraRay ray, left, right, above, below;
    RayDerivatives derivs;
    camera.getScreenRay(point[0], point[1], 0.3f, 0.6f, ray, &derivs);
    camera.getScreenRay(point[0] - 0.01, point[1], 0.3f, 0.6f, left, nullptr);
    camera.getScreenRay(point[0] + 0.01, point[1], 0.3f, 0.6f, right, nullptr);
    camera.getScreenRay(point[0], point[1] - 0.01, 0.3f, 0.6f, above, nullptr);
    camera.getScreenRay(point[0], point[1] + 0.01, 0.3f, 0.6f, below, nullptr);
    EXPECT_NEAR(((right.dir - left.dir) / 0.02f - derivs.dDdx).length(), 0.0f, 2e-4f);
    EXPECT_NEAR(((below.dir - above.dir) / 0.02f - derivs.dDdy).length(), 0.0f, 2e-4f);
    EXPECT_EQ(derivs.dPdx, Vector());
  }
}

TEST(PinholeCamera, TheBatchEqualsSingleRays) {
  const PinholeCamera camera = lensCamera(1);
  CameraRayPacket packet;
  packet.count = CameraRayPacket::maxLanes;
  double xs[64], ys[64];
  float ss[64], ts[64];
  unsigned char ok[64] = {};
  for (int lane = 0; lane < 64; ++lane) {
    xs[lane] = lane;
    ys[lane] = 47.0 - 0.7 * lane;
    ss[lane] = float(lane) / 64.0f;
    ts[lane] = float(63 - lane) / 64.0f;
  }
  ASSERT_EQ(camera.getScreenRays(packet, xs, ys, ss, ts, ok, 1), 1);
  EXPECT_EQ(packet.cameraRays, 1);
  for (int lane = 0; lane < 64; ++lane) {
    CameraRay ray;
    RayDerivatives derivs;
    camera.getScreenRay(xs[lane], ys[lane], ss[lane], ts[lane], ray, &derivs);
    EXPECT_EQ(ok[lane], 1);
    EXPECT_EQ(packet.cameraRay(lane).dir, ray.dir);
    EXPECT_EQ(packet.cameraRay(lane).origin.x, double(float(ray.origin.x)));
    EXPECT_EQ(packet.derivatives(lane).dDdy, derivs.dDdy);
  }
  packet.count = 0;
  EXPECT_EQ(camera.getScreenRays(packet, xs, ys, ss, ts, ok, 0), 1);
}

// The look-at frame is orthonormal; an up along the view or a target at the position keeps a usable frame.
TEST(PinholeCamera, TheLookAtFrameIsOrthonormal) {
  PinholeCamera camera;
  const struct {
    TracePoint target;
    Vector up;
  } cases[] = {{TracePoint(3.0, 4.0, 5.0), Vector(0.0f, 0.0f, 1.0f)},
               {TracePoint(1.0, 2.0, 9.0), Vector(0.0f, 0.0f, 1.0f)},
               {TracePoint(1.0, 2.0, 3.0), Vector(0.0f, 0.0f, 1.0f)},
               {TracePoint(-4.0, 0.0, 0.0), Vector(2.0f, 0.0f, 0.0f)}};
  for (const auto& c : cases) {
    camera.lookAt(TracePoint(1.0, 2.0, 3.0), c.target, c.up);
    const Vector axes[3] = {camera.right(), camera.up(), camera.forward()};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(axes[i].length(), 1.0f, 1e-6f);
      EXPECT_NEAR(dot(axes[i], axes[(i + 1) % 3]), 0.0f, 1e-6f);
    }
    EXPECT_NEAR(dot(cross(camera.right(), camera.forward()), camera.up()), 1.0f, 1e-6f);
  }
}

}  // namespace
}  // namespace KUtils
