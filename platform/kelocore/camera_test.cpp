/*
 * Tests KeloCamera's batch of screen rays through a camera whose rays fail left of x = 2 and that
 * writes each lane's inputs into origin, derivatives and weight, so every lane can be checked
 * against its own inputs. Further tests check the depth-of-field defaults, and that the default
 * camera's look-at frame stays orthonormal and its centre ray aims at the target.
 */
#include "kelocore/camera.h"

#include <gtest/gtest.h>

#include "kelocore/default_camera.h"

namespace KUtils {
namespace {

// A camera whose rays fail left of x = 2 and whose weight tells the lane's inputs apart.
class StripeCamera : public KeloCamera {
 public:
  int getScreenRay(double x, double y, double time, int sampleIndex, int pass, CameraRay& ray, float& start,
                   float& end, RayDerivatives& derivs, Color& weight) const override {
    if (x < 2.0)
      return 0;
    ray.origin = TracePoint(x, y, time);
    ray.dir = Vector(0.0f, 0.0f, -1.0f);
    start = 0.5f;
    // Halving end shows that the batch passes in its preset cameraRayEnd.
    end *= 0.5f;
    derivs.dDdx = Vector(float(x), 0.0f, 0.0f);
    derivs.dPdy = Vector(0.0f, float(y), 0.0f);
    weight = Color(float(sampleIndex), float(pass), 1.0f);
    return 1;
  }
};

TEST(KeloCamera, TheBatchGivesEachLaneItsSingleRayAndEmptiesTheFailingOnes) {
  StripeCamera camera;
  CameraRayPacket packet;
  packet.count = 5;
  const double xs[5] = {0.0, 1.0, 2.0, 3.0, 4.0};
  const double ys[5] = {10.0, 11.0, 12.0, 13.0, 14.0};
  const int samples[5] = {1, 2, 3, 4, 5};
  const int passes[5] = {5, 6, 7, 8, 9};
  for (int lane = 0; lane < 5; ++lane)
    packet.time[lane] = 0.25f * float(lane);
  // Lanes 0 and 1 fail, so the batch answers 0, and the lanes that fail are left empty.
  EXPECT_EQ(camera.getScreenRays(packet, xs, ys, samples, passes), 0);
  EXPECT_EQ(packet.cameraRays, 1);
  for (int lane = 0; lane < 2; ++lane) {
    EXPECT_EQ(packet.start[lane], -cameraRayEnd);
    EXPECT_EQ(packet.end[lane], -cameraRayEnd);
    EXPECT_EQ(packet.weight(lane).g, 0.0f);
  }
  for (int lane = 2; lane < 5; ++lane) {
    EXPECT_EQ(packet.cameraRay(lane).origin.x, xs[lane]);
    // Origin z carries the lane's time, 0.25 per lane.
    EXPECT_EQ(packet.cameraRay(lane).origin.z, 0.25 * lane);
    EXPECT_EQ(packet.start[lane], 0.5f);
    EXPECT_EQ(packet.end[lane], 0.5f * cameraRayEnd);
    EXPECT_EQ(packet.derivatives(lane).dDdx.x, float(xs[lane]));
    EXPECT_EQ(packet.derivatives(lane).dPdy.y, float(ys[lane]));
    EXPECT_EQ(packet.weight(lane), Color(float(samples[lane]), float(passes[lane]), 1.0f));
  }
  packet.count = 0;
  // With no lanes nothing can fail, so the batch answers 1.
  EXPECT_EQ(camera.getScreenRays(packet, xs, ys, samples, passes), 1);
}

TEST(KeloCamera, DepthOfFieldIsOffUntilTheRendererSetsIt) {
  const StripeCamera camera;
  EXPECT_EQ(camera.aperture, 0.0f);
  EXPECT_EQ(camera.focusDistance, 1.0f);
  EXPECT_EQ(camera.getLensFilter(), Color(1.0f, 1.0f, 1.0f));
}

// The look-at frame is orthonormal and right-handed, also with an up along the view.
TEST(DefaultCamera, TheLookAtFrameIsOrthonormal) {
  // The first case is general; in the others up lies along the view, forwards or backwards, and
  // the ups of length 2 and 3 are not unit length.
  const struct {
    TracePoint target;
    Vector up;
  } cases[] = {{TracePoint(1.0, 5.0, 2.0), Vector(0.0f, 0.0f, 1.0f)},
               {TracePoint(0.0, 0.0, 7.0), Vector(0.0f, 0.0f, 1.0f)},
               {TracePoint(0.0, 0.0, -7.0), Vector(0.0f, 0.0f, 2.0f)},
               {TracePoint(3.0, 0.0, 0.0), Vector(3.0f, 0.0f, 0.0f)}};
  for (const auto& c : cases) {
    const SpaceTransform frame = lookAtFrame(TracePoint(), c.target, c.up);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(frame.m[i].length(), 1.0f, 1e-6f);
      EXPECT_NEAR(dot(frame.m[i], frame.m[(i + 1) % 3]), 0.0f, 1e-6f);
    }
    EXPECT_NEAR(dot(cross(frame.m[0], frame.m[1]), frame.m[2]), 1.0f, 1e-6f);
    // The third row points away from the target, so the camera looks along its -z.
    EXPECT_NEAR(dot(frame.m[2], normalize(c.target - TracePoint())), -1.0f, 1e-6f);
  }
}

TEST(DefaultCamera, TheCentreRayLooksAtTheTarget) {
  // At y -4 facing +y at height 1 on a 40 x 30 window, (20, 15) is the centre pixel.
  const DefaultCamera camera(lookAtFrame(TracePoint(0.0, -4.0, 1.0), TracePoint(0.0, 0.0, 1.0), Vector(0, 0, 1)),
                             0.7f, 40, 30);
  CameraRay ray;
  RayDerivatives derivs;
  // start and end are seeded with other values, so the checks below see what the camera writes.
  float start = 1.0f, end = 0.0f;
  Color weight;
  ASSERT_EQ(camera.getScreenRay(20.0, 15.0, 0.0, 0, 0, ray, start, end, derivs, weight), 1);
  EXPECT_EQ(ray.origin.y, -4.0);
  // The centre ray runs straight towards the target, along +y.
  EXPECT_NEAR(ray.dir.y, 1.0f, 1e-6f);
  EXPECT_EQ(start, 0.0f);
  EXPECT_EQ(end, cameraRayEnd);
  EXPECT_EQ(weight, Color(1.0f, 1.0f, 1.0f));
}

}  // namespace
}  // namespace KUtils
