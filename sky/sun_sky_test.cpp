/*
 * Tests the sun-sky model's set-up and sky radiance against values worked out apart from it. These
 * cover the Preetham zenith chromaticities in matrix form, the overcast and CIE skies' shape and
 * illuminance, the sun's cone term and colour, the horizon cut-off, the sun disc weighed against
 * sampling, the clamping of bad settings and the disc coordinates. Each test gets its data from
 * the model helper, which runs setupSunSky on a fresh SunSkyData, then reads fields or calls
 * evalSkyColor. fromZenith turns a zenith angle from +z and an azimuth from +x into a unit
 * direction, and luminance averages the three channels.
 */
#include "sky/sun_sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sky/wavelength_color.h"

namespace KUtils {
namespace {

constexpr double pi = 3.14159265358979323846;

Vector fromZenith(double theta, double phi = 0.0) {
  return Vector(float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)), float(std::cos(theta)));
}

SunSkyData model(const SunParams& p) {
  SunSkyData s;
  setupSunSky(s, p);
  return s;
}

float luminance(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

TEST(SunSky, PreethamZenithValuesFollowThePapersMatrices) {
  // The chromaticities in the matrix form of Preetham et al. 1999, [T^2 T 1] M [th^3 th^2 th 1]^T, with this
  // model's constants (a few differ from the paper's in the fifth decimal).
  const double mx[3][4] = {{0.00165, -0.00374, 0.00208, 0.0},
                           {-0.02902, 0.06377, -0.03202, 0.00394},
                           {0.11693, -0.21196, 0.06052, 0.25885}};
  const double my[3][4] = {{0.00275, -0.0061, 0.00316, 0.0},
                           {-0.04214, 0.0897, -0.04153, 0.00515},
                           {0.15346, -0.26756, 0.06669, 0.26688}};
  // Several turbidities and zenith angles exercise each polynomial term.
  for (double t : {2.0, 3.0, 6.0, 10.0})
    for (double theta : {0.2, 0.8, 1.3}) {
      SCOPED_TRACE(testing::Message() << "T " << t << " theta " << theta);
      SunParams p;
      p.turbidity = float(t);
      p.sunDirection = fromZenith(theta);
      const SunSkyData s = model(p);
      const double chi = (4.0 / 9.0 - t / 120.0) * (pi - 2.0 * theta);
      const double yz = (4.0453 * t - 4.9710) * std::tan(chi) - 0.2155 * t + 2.4192;
      // Without white normalisation the zenith luminance carries a factor of 1000.
      EXPECT_NEAR(s.zenithLuminance, yz * 1000.0, 1e-3 * yz * 1000.0);
      // The row vector [T^2 T 1] times M times the column [th^3 th^2 th 1]; the zero at the end of
      // M's first row means no constant T^2 term.
      const double tv[3] = {t * t, t, 1.0}, th[4] = {theta * theta * theta, theta * theta, theta, 1.0};
      double x = 0.0, y = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
          x += tv[i] * mx[i][j] * th[j];
          y += tv[i] * my[i][j] * th[j];
        }
      EXPECT_NEAR(s.zenithX, x, 1e-5);
      EXPECT_NEAR(s.zenithY, y, 1e-5);
    }
}

TEST(SunSky, OvercastSkyIsTheSameAllAroundAndBrightensTowardsTheZenith) {
  SunParams p;
  p.skyModel = 2;
  const SunSkyData s = model(p);
  // A sunWeight of 0 and noSunDisc keep the sun disc out, leaving the sky alone.
  const float horizon = luminance(evalSkyColor(&s, fromZenith(1.2, 0.0), 0.0f, true));
  for (double phi : {0.5, 2.0, 4.0})
    EXPECT_NEAR(luminance(evalSkyColor(&s, fromZenith(1.2, phi), 0.0f, true)), horizon, 1e-4f * horizon);
  // Y in proportion to 1 + 2 cos theta, at the chromaticity (0.31, 0.33).
  for (double theta : {0.0, 0.5, 1.0, 1.5})
    EXPECT_NEAR(luminance(evalSkyColor(&s, fromZenith(theta), 0.0f, true)) /
                    luminance(evalSkyColor(&s, fromZenith(1.2), 0.0f, true)),
                (1.0 + 2.0 * std::cos(theta)) / (1.0 + 2.0 * std::cos(1.2)), 1e-4);
  const Color c = evalSkyColor(&s, fromZenith(0.3), 0.0f, true);
  // (0.31, 0.33) at Y = 1 is XYZ (x / y, 1, (1 - x - y) / y) = (0.939, 1, 1.091); comparing
  // channel ratios removes the luminance scale.
  const Color fromXy = xyzToRGB(XYZ{0.31f / 0.33f, 1.0f, 0.36f / 0.33f});
  EXPECT_NEAR(c.r / c.g, fromXy.r / fromXy.g, 1e-4f);
  EXPECT_NEAR(c.b / c.g, fromXy.b / fromXy.g, 1e-4f);
}

TEST(SunSky, CieSkiesGiveTheirHorizontalIlluminance) {
  for (int skyModel : {1, 2}) {
    SCOPED_TRACE(skyModel);
    SunParams p;
    p.skyModel = skyModel;
    p.sunDirection = fromZenith(0.7, 1.0);
    const SunSkyData s = model(p);
    // The illuminance of the upper hemisphere on a horizontal surface: the integral of L cos theta, midpoint rule.
    const int rings = 400, sectors = 400;
    double e = 0.0;
    for (int i = 0; i < rings; ++i) {
      const double theta = (i + 0.5) * (pi / 2.0) / rings;
      for (int k = 0; k < sectors; ++k) {
        const double phi = (k + 0.5) * 2.0 * pi / sectors;
        // cos theta weighs for the horizontal surface and sin theta for the solid angle of each
        // ring.
        e += luminance(evalSkyColor(&s, fromZenith(theta, phi), 0.0f, true)) * std::cos(theta) * std::sin(theta);
      }
    }
    e *= (pi / 2.0 / rings) * (2.0 * pi / sectors);
    // 25000 is the horizontal illuminance these settings are expected to give.
    EXPECT_NEAR(e, 25000.0, 0.02 * 25000.0);
  }
}

// 1 - cos alpha of a sun of the given size, worked out apart from the model.
double coneOfSize(double size) { return 1.0 - std::cos(std::asin(size * 695000.0 / 149140000.0)); }

TEST(SunSky, RadianceTimesTheConeTermIsTheConeColourWithOrWithoutWhiteNormalisation) {
  for (int normalizeToWhite : {0, 1}) {
    SCOPED_TRACE(normalizeToWhite);
    SunParams p;
    p.normalizeToWhite = normalizeToWhite;
    const SunSkyData s = model(p);
    const double cone = coneOfSize(1.0);
    // A relative tolerance of 1e-9 holds only if 1 - cos alpha, about 1.09e-5 at size 1, is
    // computed in double.
    EXPECT_NEAR(s.sunConeTerm, cone, 1e-9 * cone);
    EXPECT_GT(s.sunConeColor.g, 0.0f);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(s.sunRadiance[c] * cone, s.sunConeColor[c], 1e-5 * s.sunConeColor[c]);
  }
}

TEST(SunSky, DefaultSunsConeTermIsOneMinusCosAlpha) {
  const SunSkyData s = model(SunParams());
  const double alpha = std::asin(695000.0 / 149140000.0);
  // 1e-7 is near float resolution at 1.
  EXPECT_NEAR(s.cosSunRadius, std::cos(alpha), 1e-7);
  EXPECT_GT(s.sunRadiance.r, 0.0f);
  // A low sun is redder than a high one.
  SunParams low;
  low.sunDirection = fromZenith(1.45);
  const SunSkyData l = model(low);
  // At zenith 1.45 the path through the air is longer, so the red-to-blue ratio rises.
  EXPECT_GT(l.sunRadiance.r / l.sunRadiance.b, s.sunRadiance.r / s.sunRadiance.b);
}

TEST(SunSky, SunIsBlackOnlyBeyondTheHorizonCutOff) {
  Color cone;
  // 1.5692255 is the cut-off itself and still lit, 1.5693 is just past it and black.
  EXPECT_GT(sunSpectralColor(1.5692255f, 3.0f, 0.35f, 695000.0, 2.0f, &cone, 0).maxComponent(), 0.0f);
  EXPECT_EQ(sunSpectralColor(1.5693f, 3.0f, 0.35f, 695000.0, 2.0f, &cone, 0), Color(0.0f));
  // The cone colour is zeroed too, not left as it was.
  EXPECT_EQ(cone, Color(0.0f));
  // The sky keeps its colours below the cut-off.
  SunParams p;
  // Zenith 1.6 is below the horizon: the sun is black, but the sky still comes from its
  // coefficients.
  p.sunDirection = fromZenith(1.6);
  const SunSkyData s = model(p);
  EXPECT_EQ(s.sunRadiance, Color(0.0f));
  EXPECT_GT(luminance(evalSkyColor(&s, fromZenith(0.5), 0.0f, true)), 0.0f);
}

TEST(SunSky, SunDiscIsWeighedAgainstTheSunsSampling) {
  SunParams p;
  p.sunDirection = fromZenith(0.6);
  // A sun of 0.32 is just large enough to sample; a float cosine would put its density some 3% off.
  for (float size : {1.0f, 0.32f}) {
    SCOPED_TRACE(size);
    p.sizeMultiplier = size;
    const SunSkyData s = model(p);
    // d is the sampling density 1 / (1 - cos alpha); a sunWeight equal to it gives h = 0.5, so
    // half the sun's radiance is added to the sky.
    const float d = float(1.0 / coneOfSize(size));
    const Color sky = evalSkyColor(&s, p.sunDirection, 0.0f, false);
    const Color half = evalSkyColor(&s, p.sunDirection, d, false);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(half[c], sky[c] + 0.5f * s.sunRadiance[c], 1e-4f * half[c]);
  }
  p.sizeMultiplier = 1.0f;
  const SunSkyData s = model(p);
  const float d = float(1.0 / coneOfSize(1.0));
  const Color sky = evalSkyColor(&s, p.sunDirection, 0.0f, false);
  // noSunDisc drops the disc even at the full weight.
  EXPECT_EQ(evalSkyColor(&s, p.sunDirection, d, true), sky);
  SunParams hidden = p;
  hidden.invisible = 1;
  const SunSkyData h = model(hidden);
  // An invisible sun adds nothing even at a weight of 1e18, far above the density of about 92000
  // at size 1.
  EXPECT_EQ(evalSkyColor(&h, p.sunDirection, 1e18f, false), sky);
  // Below the horizon the overcast sky (which has no sun term) is what it is just above it.
  SunParams overcast = p;
  overcast.skyModel = 2;
  const SunSkyData o = model(overcast);
  // Both directions' cos theta clamps to 0.001, so zenith 2.5 gives exactly the value at
  // acos(0.001), just above the horizon.
  EXPECT_EQ(evalSkyColor(&o, fromZenith(2.5, 1.0), 0.0f, true),
            evalSkyColor(&o, fromZenith(std::acos(0.001), 1.0), 0.0f, true));
  EXPECT_EQ(evalSkyColor(nullptr, p.sunDirection, 1.0f, false), Color(0.0f));
}

TEST(SunSky, SettingsOutsideTheirRangesAreClampedAndNaNsDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SunParams low;
  low.turbidity = 0.5f;  // about 1.64 divides by about 0
  SunParams atRange;
  atRange.turbidity = 2.0f;
  // Turbidity 0.5 is clamped up to 2, so both give the same zenith luminance.
  EXPECT_EQ(model(low).zenithLuminance, model(atRange).zenithLuminance);
  SunParams bad;
  bad.turbidity = nan;
  bad.ozone = nan;
  // NaN turbidity and ozone fall back to their defaults, so the sun matches a default one.
  EXPECT_EQ(model(bad).sunRadiance, model(SunParams()).sunRadiance);
  SunParams huge;
  // Size 1e9 would put sin alpha far above 1; clamping sin alpha to 1 gives cos alpha = 0 and
  // keeps everything finite.
  huge.sizeMultiplier = 1e9f;
  const SunSkyData h = model(huge);
  EXPECT_TRUE(std::isfinite(h.cosSunRadius));
  EXPECT_TRUE(std::isfinite(h.sunConeColor.r));
  SunParams unknown;
  unknown.skyModel = 7;
  const SunSkyData u = model(unknown);
  // An unknown sky model is black, and with noSunDisc nothing is added to it.
  EXPECT_EQ(evalSkyColor(&u, fromZenith(0.4), 0.0f, true), Color(0.0f));
  // Thick air at the horizon: no NaN, no negative channel.
  const Color dim = sunSpectralColor(1.569f, 20.0f, 1.0f, 695000.0, 100.0f, nullptr, 0);
  for (int c = 0; c < 3; ++c)
    EXPECT_TRUE(std::isfinite(dim[c]) && dim[c] >= 0.0f);
}

TEST(SunSky, DiscCoordinatesMeasureFromTheSunAcrossItsDirection) {
  SunParams p;
  p.sunDirection = normalize(Vector(0.3f, -0.5f, 0.8f));
  p.sunPosition = Vector(4.0f, 5.0f, 6.0f);
  const SunSkyData s = model(p);
  EXPECT_NEAR(dot(s.discU, p.sunDirection), 0.0f, 1e-6f);
  EXPECT_NEAR(dot(s.discV, s.discU), 0.0f, 1e-6f);
  const Vector q(-1.0f, 2.0f, 0.5f);
  float u = 0.0f, v = 0.0f;
  s.discCoordinates(q, u, v);
  // Since the frame is orthonormal, the inverted frame's coordinates equal the projections of q
  // minus the sun's position onto discU and discV.
  EXPECT_NEAR(u, dot(q - p.sunPosition, s.discU), 1e-5f);
  EXPECT_NEAR(v, dot(q - p.sunPosition, s.discV), 1e-5f);
}

}  // namespace
}  // namespace KUtils
