// Sun and sky settings in their ranges.
#include "sky/sun_params.h"

#include <algorithm>
#include <cmath>

#include "sky/sun_sky_constants.h"

namespace KUtils {

namespace {

// NaN gives the fallback, while infinities are clamped to the nearer bound: a turbidity of +inf
// becomes 20 and a NaN one 3.
float clampOr(float value, float low, float high, float fallback) {
  return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// One non-finite component replaces the whole vector with its default.
Vector finiteOr(const Vector& v, const Vector& fallback) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}

}  // namespace

// Starts from a copy, so the fields not listed here (the switches, invisible, skyModel,
// affectDiffuse and affectSpecular) pass through unchanged.
SunParams clampedSunParams(const SunParams& in) {
  const SunParams d;
  SunParams p = in;
  p.sunDirection = finiteOr(in.sunDirection, d.sunDirection);
  p.up = finiteOr(in.up, d.up);
  p.sunPosition = finiteOr(in.sunPosition, d.sunPosition);
  // A turbidity of 1 becomes 2, clear of the near-zero divisor around 1.64.
  p.turbidity = clampOr(in.turbidity, 2.0f, 20.0f, d.turbidity);
  p.sizeMultiplier = clampOr(in.sizeMultiplier, 0.0f, float(sunSky::maxSizeMultiplier), d.sizeMultiplier);
  p.intensityMultiplier = clampOr(in.intensityMultiplier, 0.0f, 1e9f, d.intensityMultiplier);
  p.ozone = clampOr(in.ozone, 0.0f, 1.0f, d.ozone);
  p.waterVapour = clampOr(in.waterVapour, 0.0f, 100.0f, d.waterVapour);
  p.shadowBias = clampOr(in.shadowBias, -1e9f, 1e9f, d.shadowBias);
  // An int cannot be NaN, so a plain clamp suffices: 0 becomes 1.
  p.shadowSubdivs = std::clamp(in.shadowSubdivs, 1, 1000);
  p.targetDistance = clampOr(in.targetDistance, 0.0f, 1e30f, d.targetDistance);
  p.photonEmitRadius = clampOr(in.photonEmitRadius, 0.0f, 1e9f, d.photonEmitRadius);
  p.horizontalIlluminance = clampOr(in.horizontalIlluminance, 0.0f, 50000.0f, d.horizontalIlluminance);
  p.photometricScale = clampOr(in.photometricScale, 0.0f, 1e30f, d.photometricScale);
  return p;
}

}  // namespace KUtils
