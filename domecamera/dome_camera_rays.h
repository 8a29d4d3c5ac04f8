// The dome camera's renderer part: every image point maps to a direction on a dome (a fisheye) whose angle from
// the view axis grows linearly with the point's distance from the image centre, up to half the field of view at
// the middle of each image edge.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>

#include "domecamera/pinhole_camera.h"

// The camera's settings at a time.
struct DomeSettings {
  int flipX = 0, flipY = 0;
  float fov = 0.785398f;  // radians, in (0, 2 pi]
};

class DomeCameraRays : public KUtils::KeloCamera {
 public:
  int getScreenRay(double x, double y, double time, int sampleIndex, int pass, KUtils::CameraRay& ray, float& start,
                   float& end, KUtils::RayDerivatives& derivs, KUtils::Color& weight) const override;
  int getScreenRays(KUtils::CameraRayPacket& packet, const double* xs, const double* ys, const int* sampleIndices,
                    const int* passes) const override;
  int mapToScreen(const KUtils::TracePoint&, double&, double&) const override { return 0; }
  int isOrthographic() const override { return 0; }
  KUtils::LensSample lensSample(const KUtils::LensSample& uv) const override { return uv; }
  void renderBegin(KUtils::KeloRenderer*) override {}
  void renderEnd(KUtils::KeloRenderer*) override {}
  // Reads the frame's camera and image and the settings at the frame's time, and sets the pinhole member up.
  void frameBegin(KUtils::KeloRenderer* renderer) override;
  void frameEnd(KUtils::KeloRenderer*) override {}
  KUtils::Color getLensFilter() const override { return KUtils::Color(1.0f, 1.0f, 1.0f); }

  // The unit world direction of image point (x, y) in pixels, x to the right and y downward.
  KUtils::Vector domeDirection(double x, double y) const;

  float fov() const { return fov_; }
  int flipX() const { return flipX_; }
  int flipY() const { return flipY_; }
  const KUtils::PinholeCamera& pinhole() const { return pinhole_; }

  // The field of view the mapping uses for a setting: inside (0, 2 pi]; not a number gives the default.
  static float usableFov(float fov);

 protected:
  virtual DomeSettings settingsAt(TimeValue t) = 0;

 private:
  // The ray of slot 0 without the virtual call, for the batch.
  int screenRay(double x, double y, KUtils::CameraRay& ray, float& start, float& end,
                KUtils::RayDerivatives& derivs) const;

  float fov_ = 0.785398f;
  int flipX_ = 0, flipY_ = 0;
  KUtils::PinholeCamera pinhole_;
  // The frame's camera and image, read at frame begin.
  KUtils::TracePoint position_;
  KUtils::Vector axisX_, axisY_, axisZ_;
  int width_ = 0, height_ = 0;
  float halfWidth_ = 0.0f, halfHeight_ = 0.0f;
};
