// The sun-sky model's set-up and the sky's radiance.
#include "sky/sun_sky.h"

#include <algorithm>
#include <cmath>

#include "sky/wavelength_color.h"
#include "sky/sun_sky_constants.h"

namespace KUtils {

namespace {

constexpr double pi = 3.14159265358979323846;

// The products are summed in double, which keeps apart cosines near 1 that a float dot product
// would round together.
double dot64(const Vector& a, const Vector& b) {
  return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// A unit vector across d, from the fixed reference axis or, where d lies along it, the second one.
Vector across(const Vector& d) {
  // The cross product with a fixed axis is perpendicular to d; when d lies along that axis the
  // product vanishes, and the second axis, not parallel to the first, is used instead.
  Vector c = cross(d, Vector(0.643782f, 0.984320f, 0.324632f));
  if (dot(c, c) < 1e-12f)
    c = cross(d, Vector(0.432902f, 0.432230f, 0.908953f));
  return normalize(c);
}

// Inverts the frame with rows u, v, w and offset p (a point maps to x u + y v + z w + p) by cofactors.
void invertFrame(const Vector& u, const Vector& v, const Vector& w, const Vector& p, float out[12]) {
  const double m[3][3] = {{u.x, u.y, u.z}, {v.x, v.y, v.z}, {w.x, w.y, w.z}};
  // The determinant is expanded along the first row, in double.
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  double inv[3][3] = {};
  // A singular frame (det 0) leaves inv all zero, and every coordinate then comes out 0.
  if (det != 0.0)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        // Element (r, c) of the inverse is the cofactor of (c, r) over the determinant.
        const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
        inv[r][c] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
      }
  // World point q: coordinates (q - p) inv, so coordinate k = q . column k of inv - p . column k.
  for (int k = 0; k < 3; ++k) {
    // out holds one coordinate per group of 4 with stride 4: column k of inv, then the offset, as
    // discCoordinates reads at 0-3 and 4-7.
    out[4 * k] = float(inv[0][k]);
    out[4 * k + 1] = float(inv[1][k]);
    out[4 * k + 2] = float(inv[2][k]);
    out[4 * k + 3] = float(-(p.x * inv[0][k] + p.y * inv[1][k] + p.z * inv[2][k]));
  }
}

// The integral that scales a CIE sky to its horizontal illuminance, over the upper hemisphere in steps of pi/100.
double cieIntegral(const Vector& sun, int model) {
  double sum = 0.0;
  for (int j = 0; j < 50; ++j) {
    // Elevation a takes 50 rings from 0 to 49 pi / 100; the 1e-6 keeps the first ring's sinA above
    // zero before it is divided by below.
    const double a = double(float(j * 3.14159265358979323846 / 100.0)) + 1e-6;
    const double sinA = std::sin(a), cosA = std::cos(a);
    for (int k = 0; k < 200; ++k) {
      const double b = k * pi / 100.0;
      const Vector d(float(0.99999 * std::cos(b) * cosA), float(0.99999 * std::sin(b) * cosA), float(0.99999 * sinA));
      const double gamma = std::acos(std::clamp(dot64(sun, d), -1.0, 1.0));
      const double cg = std::cos(gamma);
      // Model 1 uses the same luminance shape as evalSkyColor's CIE branch, with sinA of the
      // elevation in place of cos theta; every other model uses the overcast 1 + 2 sinA.
      const double l = model == 1 ? (1.0 - std::exp(-0.32 / sinA)) * (1.0 + 10.98 * std::exp(-3.0 * gamma) + 0.4945 * cg * cg)
                                  : 1.0 + 2.0 * sinA;
      // sinA is the horizontal surface's cosine and cosA the size of a ring at elevation a; the
      // step area is left to the caller.
      sum += l * sinA * cosA;
    }
  }
  return sum;
}

// The distribution function F(theta, gamma) of a quantity with coefficients A..E, from cos theta, gamma and
// cos gamma.
double perez(const float c[5], double cosTheta, double gamma, double cosGamma) {
  // cosTheta must be nonzero; evalSkyColor clamps it to at least 0.001 before calling.
  return (1.0 + c[0] * std::exp(c[1] / cosTheta)) * (1.0 + c[2] * std::exp(c[3] * gamma) + c[4] * cosGamma * cosGamma);
}

// F at the zenith, where gamma is the sun's zenith angle: the denominator of every direction's value.
double perezAtZenith(const float c[5], double sunZenith) { return perez(c, 1.0, sunZenith, std::cos(sunZenith)); }

}  // namespace

void SunSkyData::discCoordinates(const Vector& p, float& u, float& v) const {
  // Only the u and v rows of the inverted frame are read; the w row at 8-11 is not used here.
  u = p.x * discFrame[0] + p.y * discFrame[1] + p.z * discFrame[2] + discFrame[3];
  v = p.x * discFrame[4] + p.y * discFrame[5] + p.z * discFrame[6] + discFrame[7];
}

void updateSunSky(std::unique_ptr<SunSkyData>& holder, const SunParams& params) {
  // An existing model is set up again in place, not replaced.
  if (!holder)
    holder = std::make_unique<SunSkyData>();
  setupSunSky(*holder, params);
}

void setupSunSky(SunSkyData& s, const SunParams& in) {
  // Every later step reads this clamped copy, never the settings as passed in.
  s.params = clampedSunParams(in);
  const SunParams& p = s.params;
  const Vector& d = p.sunDirection;

  // discU, discV and d form a right-handed orthonormal frame: discU x (d x discU) = d.
  s.discU = across(d);
  s.discV = normalize(cross(d, s.discU));
  invertFrame(s.discU, s.discV, d, p.sunPosition, s.discFrame);

  // The zenith angle is measured from the settings' up vector, not from the world z axis.
  const double theta = std::acos(std::clamp(dot64(p.up, d), -1.0, 1.0));
  const double t = p.turbidity;
  s.sunZenith = float(theta);
  s.sunZenith2 = float(theta * theta);
  s.sunZenith3 = float(theta * theta * theta);
  s.turbidity = float(t);
  s.turbidity2 = float(t * t);
  // chi falls to 0 as the sun reaches the horizon (theta = pi / 2), whatever the turbidity.
  s.chi = float((4.0 / 9.0 - t / 120.0) * (pi - 2.0 * theta));

  const double yz = (4.0453 * t - 4.9710) * std::tan(double(s.chi)) - 0.2155 * t + 2.4192;
  s.zenithLuminance = float(yz * (p.normalizeToWhite ? 100.0 : 1000.0));
  const double th = s.sunZenith, th2 = s.sunZenith2, th3 = s.sunZenith3, t2 = s.turbidity2;
  s.zenithX = float(0.06052 * th + 0.25885 - 0.21196 * th2 +
                    (0.00394 - 0.03202 * th + 0.06377 * th2 - 0.02902 * th3) * t + 0.11693 * th3 +
                    (0.00208 * th - 0.00374 * th2 + 0.00165 * th3) * t2);
  s.zenithY = float(0.06669 * th + 0.26688 - 0.26756 * th2 +
                    (0.00515 - 0.04153 * th + 0.0897 * th2 - 0.04214 * th3) * t + 0.15346 * th3 +
                    (0.00316 * th - 0.0061 * th2 + 0.00275 * th3) * t2);

  // Model 0 takes luminance coefficients from turbidity, model 1 uses fixed ones, and other models
  // leave perezLuminance untouched; evalSkyColor reads these only for model 0.
  if (p.skyModel == 0) {
    const float l[5] = {float(0.17872 * t - 1.46303), float(-0.3554 * t + 0.42749), float(-0.02266 * t + 5.32505),
                        float(0.12064 * t - 2.57705), float(-0.06696 * t + 0.37027)};
    std::copy(l, l + 5, s.perezLuminance);
  } else if (p.skyModel == 1) {
    const float l[5] = {-1.0f, -0.32f, 10.989011f, -3.0f, 0.49450547f};
    std::copy(l, l + 5, s.perezLuminance);
  }
  // The chromaticity coefficients are set for every model, and models 0 and 1 both read them.
  const float x[5] = {float(-0.01925 * t - 0.25922), float(-0.06651 * t + 0.00081), float(-0.00041 * t + 0.21247),
                      float(-0.06409 * t - 0.89887), float(-0.00325 * t + 0.04517)};
  const float y[5] = {float(-0.01669 * t - 0.26078), float(-0.09495 * t + 0.00921), float(-0.00792 * t + 0.21023),
                      float(-0.04405 * t - 1.65369), float(-0.01092 * t + 0.05291)};
  std::copy(x, x + 5, s.perezX);
  std::copy(y, y + 5, s.perezY);
  // Must follow the coefficient copies above, which these values read.
  s.perezAtZenith[0] = float(perezAtZenith(s.perezLuminance, theta));
  s.perezAtZenith[1] = float(perezAtZenith(s.perezX, theta));
  s.perezAtZenith[2] = float(perezAtZenith(s.perezY, theta));

  // The multiplier is clamped so that sin alpha stays at most 1.
  const double sinAlpha = std::min(1.0, double(p.sizeMultiplier) * sunSky::sunRadiusKm / sunSky::sunDistanceKm);
  // Example: at size 1, sin alpha = 695000 / 149140000 = 0.00466 and cos alpha = 0.999989, below
  // the point-sun cosine; at size 0.1 it is 0.99999989, so that sun is one direction.
  s.cosSunRadius = float(std::sqrt(1.0 - sinAlpha * sinAlpha));
  s.sunConeTerm = sunConeTerm(double(p.sizeMultiplier) * sunSky::sunRadiusKm);

  // Radiance and cone colour come back unscaled and both get the same scale next, so their ratio
  // stays the cone term.
  s.sunRadiance = sunSpectralColor(s.sunZenith, p.turbidity, p.ozone, double(p.sizeMultiplier) * sunSky::sunRadiusKm,
                                   p.waterVapour, &s.sunConeColor, p.normalizeToWhite);
  const float scale = p.intensityMultiplier * p.photometricScale;
  s.sunRadiance *= scale;
  s.sunConeColor *= scale;

  if (p.skyModel != 0)
    s.cieScale = float(p.horizontalIlluminance / (cieIntegral(d, p.skyModel) * 0.00098696048));
}

Color evalSkyColor(const SunSkyData* s, const Vector& dir, float sunWeight, bool noSunDisc) {
  if (!s)
    return Color(0.0f);
  const SunParams& p = s->params;
  // cos theta is clamped to [0.001, 1], so a direction below the horizon gets the value of one
  // just above it and perez never divides by zero.
  const double cosTheta = std::clamp(dot64(p.up, dir), 0.001, 1.0);
  const double cosGamma = std::clamp(dot64(p.sunDirection, dir), -1.0, 1.0);
  const double gamma = cosGamma <= -1.0 ? pi : cosGamma >= 1.0 ? 0.0 : std::acos(cosGamma);

  double Y = 0.0, x = 0.0, y = 0.0;
  switch (p.skyModel) {
    case 0:
      Y = s->zenithLuminance * perez(s->perezLuminance, cosTheta, gamma, cosGamma) / s->perezAtZenith[0];
      // Model 0 falls through for its chromaticity, then keeps its own Y because the override
      // below applies to model 1 only.
      [[fallthrough]];
    case 1:
      x = s->zenithX * perez(s->perezX, cosTheta, gamma, cosGamma) / s->perezAtZenith[1];
      y = s->zenithY * perez(s->perezY, cosTheta, gamma, cosGamma) / s->perezAtZenith[2];
      if (p.skyModel == 1)
        Y = (1.0 - std::exp(-0.32 / cosTheta)) *
            (1.0 + 10.98 * std::exp(-3.0 * gamma) + 0.4945 * cosGamma * cosGamma) * s->cieScale;
      break;
    case 2:
      Y = (1.0 + 2.0 * cosTheta) * s->cieScale;
      x = 0.31;
      y = 0.33;
      break;
    default:
      // An unknown model (reachable by script only) is a black sky.
      break;
  }

  Color c;
  // x and y stay 0 for an unknown model, so the colour stays black.
  if (y > 0.0) {
    if (p.normalizeToWhite) {
      const double white = whiteXYZ().y / 5.0;
      c = xyzToRGB(XYZ{float(x * Y / y / white), float(Y / white), float((1.0 - x - y) * Y / y / white)});
    } else {
      // Without white normalisation the chromaticity is converted at Y = 1 and rescaled to a
      // channel mean of 1, then multiplied by Y, so the result's channel mean is Y; a near-black
      // chromaticity gives black instead of a division by almost zero.
      const Color rgb = xyzToRGB(XYZ{float(x / y), 1.0f, float((1.0 - x - y) / y)});
      const float m = (rgb.r + rgb.g + rgb.b) / 3.0f;
      c = m < 1e-6f ? Color(0.0f) : rgb / m * float(Y);
    }
  }
  // The intensity multiplier scales only the Preetham sky; the CIE skies are set by their
  // horizontal illuminance and take the photometric scale alone.
  c *= p.skyModel == 0 ? p.intensityMultiplier * p.photometricScale : p.photometricScale;

  if (!p.invisible && !noSunDisc) {
    const double density = sunConeDensity(*s);
    const double w = sunWeight;
    // h = w^2 / (density^2 + w^2) is 0 for a weight of 0, 0.5 when the weight equals the cone
    // density and near 1 for weights far above it, sharing the sun between the disc seen here and
    // the sun's own samples.
    const double h = w < 1e-12 ? 0.0 : w * w / (density * density + w * w);
    if (h > 0.0 && dot64(p.sunDirection, dir) > s->cosSunRadius)
      c += s->sunRadiance * float(h);
  }
  // Channels are clamped at zero because converting a saturated chromaticity to RGB can give
  // negative values.
  return Color(std::max(0.0f, c.r), std::max(0.0f, c.g), std::max(0.0f, c.b));
}

double sunConeDensity(const SunSkyData& data) {
  // A sun whose cosine is above the point-sun cosine, or whose cone term is zero, is one direction
  // and gets density 1e18.
  return data.cosSunRadius < sunSky::pointSunCosine && data.sunConeTerm > 0.0 ? 1.0 / data.sunConeTerm : 1e18;
}

// Any which other than 0 gives the cone colour.
Color getSunColor(const SunSkyData& data, int which) { return which == 0 ? data.sunRadiance : data.sunConeColor; }

}  // namespace KUtils
