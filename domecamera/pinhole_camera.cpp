// The thin-lens camera.
#include "domecamera/pinhole_camera.h"

#include <algorithm>
#include <cmath>

namespace KUtils {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The widest field of view whose image plane is finite, and the narrowest that still has one.
constexpr float kMaxFov = float(kPi) - 1e-3f;
constexpr float kMinFov = 1e-6f;
// Keeps 1 - |anisotropy| above zero, so lensOffset's divisions stay finite: at the limit the
// factor is 0.001.
constexpr float kMaxAnisotropy = 0.999f;
constexpr float kMinFocus = 1e-6f;
// A point closer to the lens plane than this has no image point.
constexpr double kMinLensDepth = 1e-9;

// p + a * u + b * v, added in double so a point far from the origin keeps its precision.
TracePoint offsetPoint(const TracePoint& p, const Vector& u, double a, const Vector& v, double b) {
  return TracePoint(p.x + a * u.x + b * v.x, p.y + a * u.y + b * v.y, p.z + a * u.z + b * v.z);
}

double dotD(const TracePoint& d, const Vector& v) { return d.x * v.x + d.y * v.y + d.z * v.z; }
TracePoint difference(const TracePoint& a, const TracePoint& b) { return TracePoint(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace

// Right along world X, up along Z and forward along Y, a 320 by 400 image and a field of view of
// 0.785398.
PinholeCamera::PinholeCamera()
    : right_(1.0f, 0.0f, 0.0f), up_(0.0f, 0.0f, 1.0f), forward_(0.0f, 1.0f, 0.0f) {
  setImage(320.0f, 400.0f, 0.785398f);
}

void PinholeCamera::setImage(float width, float height, float fov) {
  width_ = width;
  height_ = height;
  // A NaN fov fails the comparison and becomes kMinFov; anything else is clamped into [kMinFov,
  // kMaxFov].
  fov_ = fov > kMinFov ? std::min(fov, kMaxFov) : kMinFov;
  // The width of the image plane at unit depth divided by the pixels across: for a fov of pi/2 and
  // width 320, 2 * tan(pi/4) / 320 = 0.00625. Y is negated because image rows run downward while
  // up points up; a width of zero or less gives a scale of 0.
  pixelScaleX_ = width > 0.0f ? float(2.0 * std::tan(0.5 * fov_) / width) : 0.0f;
  pixelScaleY_ = -pixelScaleX_;
}

void PinholeCamera::setLens(float aperture, float focusDistance) {
  aperture_ = aperture > 0.0f ? aperture : 0.0f;
  // A NaN focus becomes 1, and a focus at or below kMinFocus, negative values included, becomes
  // kMinFocus.
  focus_ = focusDistance > kMinFocus ? focusDistance : (std::isnan(focusDistance) ? 1.0f : kMinFocus);
}

void PinholeCamera::setAperture(float centreBias, int blades, int bladeCount, float rotation, float anisotropy) {
  centreBias_ = centreBias;
  blades_ = blades;
  bladeCount_ = bladeCount;
  bladeRotation_ = rotation;
  anisotropy_ = std::isnan(anisotropy) ? 0.0f : std::clamp(anisotropy, -kMaxAnisotropy, kMaxAnisotropy);
}

void PinholeCamera::lensOffset(float s, float t, float& a, float& b) const {
  // rho is s to the power centreBias / 2: a bias of 1 gives sqrt(s), which spreads the samples
  // evenly over the disc, and a larger bias pulls them towards the centre.
  const double rho = std::sqrt(std::pow(double(s), double(centreBias_)));
  if (blades_ == 0 || bladeCount_ < 3) {
    const double phi = 2.0 * kPi * t;
    a = float(rho * std::cos(phi));
    b = float(rho * std::sin(phi));
  } else {
    // A point on the edge between corners k and k + 1 of the polygon, scaled by rho.
    const double q = double(t) * bladeCount_;
    const double k = std::floor(q), f = q - k;
    const double alpha0 = 2.0 * kPi * k / bladeCount_ + bladeRotation_;
    const double alpha1 = 2.0 * kPi * (k + 1.0) / bladeCount_ + bladeRotation_;
    a = float(rho * ((1.0 - f) * std::cos(alpha0) + f * std::cos(alpha1)));
    b = float(rho * ((1.0 - f) * std::sin(alpha0) + f * std::sin(alpha1)));
  }
  a *= aperture_;
  b *= aperture_;
  const float g = anisotropy_;
  // One axis is stretched by the same factor the other is squeezed, so a * b, and the area of the
  // aperture, stay the same.
  if (g > 0.0f) {
    a /= 1.0f - g;
    b *= 1.0f - g;
  } else {
    a *= 1.0f + g;
    b /= 1.0f + g;
  }
}

// The origin is the lens sample. The direction aims at the point the pixel has on the plane at
// depth focus_, so every lens sample of a pixel meets there, and the pixel at the image centre
// looks straight along forward. It always returns 1.
int PinholeCamera::getScreenRay(double x, double y, float s, float t, CameraRay& ray, RayDerivatives* derivs) const {
  float a = 0.0f, b = 0.0f;
  lensOffset(s, t, a, b);
  ray.origin = offsetPoint(position_, right_, a, up_, b);
  const float p = float((x - width_ / 2.0) * pixelScaleX_ * focus_ - a);
  const float q = float((y - height_ / 2.0) * pixelScaleY_ * focus_ - b);
  const Vector d = right_ * p + up_ * q + forward_ * focus_;
  const float len = d.length();
  ray.dir = d / len;
  if (derivs) {
    // The origin depends only on the lens sample, not on x or y, so its derivatives are zero. The
    // direction's derivatives are those of d / |d|: (d' |d| - d (dir . d')) / |d|^2.
    derivs->dPdx = derivs->dPdy = Vector();
    // Derivatives of the normalised direction.
    const Vector dx = right_ * (focus_ * pixelScaleX_);
    const Vector dy = up_ * (focus_ * pixelScaleY_);
    const float len2 = len * len;
    derivs->dDdx = (dx * len - d * dot(ray.dir, dx)) / len2;
    derivs->dDdy = (dy * len - d * dot(ray.dir, dy)) / len2;
  }
  return 1;
}

int PinholeCamera::getScreenRays(CameraRayPacket& packet, const double* xs, const double* ys, const float* ss,
                                 const float* ts, unsigned char* ok, int withDerivatives) const {
  // At most maxLanes lanes are filled; ok holds each lane's answer, and the result is 1 only if
  // every lane answered 1.
  packet.cameraRays = 1;
  int all = 1;
  for (int lane = 0; lane < packet.count && lane < CameraRayPacket::maxLanes; ++lane) {
    CameraRay ray;
    RayDerivatives derivs;
    const int answer = getScreenRay(xs[lane], ys[lane], ss[lane], ts[lane], ray, withDerivatives ? &derivs : nullptr);
    ok[lane] = static_cast<unsigned char>(answer);
    all &= answer;
    packet.setCameraRay(lane, ray);
    if (withDerivatives)
      packet.setDerivatives(lane, derivs);
  }
  return all;
}

int PinholeCamera::mapToScreen(const TracePoint& p, double& x, double& y, float s, float t) const {
  x = y = 0.0;
  float a = 0.0f, b = 0.0f;
  lensOffset(s, t, a, b);
  const TracePoint lens = offsetPoint(position_, right_, a, up_, b);
  const TracePoint toPoint = difference(p, lens);
  // A point on or behind the lens plane has no image point: it would project mirrored, or divide by zero.
  const double g = dotD(toPoint, forward_);
  if (!(g > kMinLensDepth))
    return 0;
  // k scales toPoint so the ray from the lens sample reaches depth focus_; h is that point
  // relative to the camera's centre. With orthonormal axes w equals focus_, and x inverts
  // getScreenRay: h . right = (x - width / 2) * pixelScaleX * focus_.
  const double k = focus_ / g;
  const TracePoint h(toPoint.x * k + lens.x - position_.x, toPoint.y * k + lens.y - position_.y,
                     toPoint.z * k + lens.z - position_.z);
  const double w = dotD(h, forward_);
  if (w < 0.0)
    return 0;
  x = width_ / 2.0 + dotD(h, right_) / w / pixelScaleX_;
  y = height_ / 2.0 + dotD(h, up_) / w / pixelScaleY_;
  return 1;
}

void PinholeCamera::lookAt(const TracePoint& position, const TracePoint& target, const Vector& up) {
  const TracePoint view = difference(target, position);
  const double length = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
  // The position is stored even when the view direction cannot be found.
  position_ = position;
  // A target at the position gives no view direction: the previous axes stay.
  if (!(length > 0.0))
    return;
  const Vector forward(float(view.x / length), float(view.y / length), float(view.z / length));
  // An up along the view gives no right axis: the previous up, else a world axis across the view, takes its place.
  Vector right = cross(forward, up);
  const float tiny = 1e-12f;
  if (right.lengthSqr() < tiny)
    right = cross(forward, up_);
  if (right.lengthSqr() < tiny)
    right = cross(forward, std::fabs(forward.z) < 0.9f ? Vector(0.0f, 0.0f, 1.0f) : Vector(0.0f, 1.0f, 0.0f));
  forward_ = forward;
  right_ = normalize(right);
  // up_ is rebuilt from right_ and forward_, so the axes come out orthonormal whatever up was
  // passed: up only chooses the plane that holds the view.
  up_ = normalize(cross(right_, forward_));
}

// The axes are stored as given, neither normalised nor made orthogonal, unlike in lookAt.
void PinholeCamera::setTransform(const TracePoint& position, const Vector& forward, const Vector& up,
                                 const Vector& right) {
  position_ = position;
  forward_ = forward;
  up_ = up;
  right_ = right;
}

void PinholeCamera::setUserData(int value, float a, float b) {
  userValue_ = value;
  userA_ = a;
  userB_ = b;
}

// Depth along forward, negative for a point behind the camera.
double PinholeCamera::getDepth(const TracePoint& p) const { return dotD(difference(p, position_), forward_); }

// A plain pinhole projection from position_, ignoring the lens: a point at depth 10 straight ahead
// lands on (width / 2, height / 2) with inverseDepth 0.1. A depth of zero or less, or NaN, returns
// 0 with every output set to 0.
int PinholeCamera::project(const TracePoint& p, double& x, double& y, double& inverseDepth) const {
  const TracePoint d = difference(p, position_);
  const double depth = dotD(d, forward_);
  if (!(depth > 0.0)) {
    x = y = inverseDepth = 0.0;
    return 0;
  }
  x = width_ / 2.0 + dotD(d, right_) / (pixelScaleX_ * depth);
  y = height_ / 2.0 + dotD(d, up_) / (pixelScaleY_ * depth);
  inverseDepth = 1.0 / depth;
  return 1;
}

}  // namespace KUtils
