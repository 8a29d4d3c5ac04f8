// The thin-lens camera: image points and lens samples to rays with depth of field through a circular or polygonal
// aperture, world points back to the image, placed by a position and axes or by a look-at.
#pragma once

#include <kelocore.h>

namespace KUtils {

class PinholeCamera : public Camera {
 public:
  PinholeCamera();

  int getScreenRay(double x, double y, float s, float t, CameraRay& ray, RayDerivatives* derivs) const override;
  int getScreenRays(CameraRayPacket& packet, const double* xs, const double* ys, const float* ss, const float* ts,
                    unsigned char* ok, int withDerivatives) const override;
  int mapToScreen(const TracePoint& p, double& x, double& y, float s, float t) const override;
  void update() override {}
  void lookAt(const TracePoint& position, const TracePoint& target, const Vector& up) override;
  void setTransform(const TracePoint& position, const Vector& forward, const Vector& up,
                    const Vector& right) override;
  void setUserData(int value, float a, float b) override;
  double getDepth(const TracePoint& p) const override;
  int project(const TracePoint& p, double& x, double& y, double& inverseDepth) const override;

  // Image size in pixels and the horizontal field of view; the pixel scales follow (image y grows downward). The
  // field of view is kept inside (0, pi - eps], where the image plane is finite.
  void setImage(float width, float height, float fov);
  // Lens radius (0 or more) and focus distance (above 0).
  void setLens(float aperture, float focusDistance);
  // centreBias: the exponent on the radial lens sample; blades 0 or a blade count below 3: a circular aperture;
  // anisotropy is kept inside (-1, 1).
  void setAperture(float centreBias, int blades, int bladeCount, float rotation, float anisotropy);

  // The lens offset (a, b) along right and up for lens samples s and t in [0, 1).
  void lensOffset(float s, float t, float& a, float& b) const;

  const TracePoint& position() const { return position_; }
  const Vector& right() const { return right_; }
  const Vector& up() const { return up_; }
  const Vector& forward() const { return forward_; }
  float fov() const { return fov_; }
  float pixelScaleX() const { return pixelScaleX_; }
  float pixelScaleY() const { return pixelScaleY_; }
  float width() const { return width_; }
  float height() const { return height_; }
  float aperture() const { return aperture_; }
  float focusDistance() const { return focus_; }
  float centreBias() const { return centreBias_; }
  int blades() const { return blades_; }
  int bladeCount() const { return bladeCount_; }
  float bladeRotation() const { return bladeRotation_; }
  float anisotropy() const { return anisotropy_; }

 private:
  TracePoint position_;
  Vector right_, up_, forward_;
  int userValue_ = 0;
  float userA_ = 0.0f, userB_ = 0.0f;
  float fov_;
  float pixelScaleX_, pixelScaleY_;
  float width_, height_;
  float aperture_ = 0.0f;
  float focus_ = 1.0f;
  float centreBias_ = 1.0f;
  int blades_ = 0;
  int bladeCount_ = 6;
  float bladeRotation_ = 0.0f;
  float anisotropy_ = 0.0f;
};

}  // namespace KUtils
