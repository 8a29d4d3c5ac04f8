/*
 * Builds each profile by writing IES text and reading it back with parseIESText, then checks
 * getCandela's answer against what that table must give in both lookup modes. The modes are
 * compared with tables of known shape: constant, linear, cosine and peaked. Directions come from
 * typeC or from randomDirection, and results are multiplied back by kPi to compare with candela
 * values. Checks cover the profile's symmetry folds, the wrap past the last plane, edges that hold
 * outside the table, the dark back of type B and A luminaires, sign and finiteness, and smooth
 * overshoot.
 */
#include "lights/candela_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

// Same literal as the lookup's own constant, so a value divided by it there and here is the same
// float, which the exact comparisons rely on.
constexpr float kPi = 3.14159274f;
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// A profile of the given type over the angle lists with candela(h, v) from a function.
IESProfile makeProfile(int type, const std::vector<float>& horizontal, const std::vector<float>& vertical,
                       const std::function<float(float, float)>& candela) {
  // The counts go in vertical first, then horizontal, then the photometric type. The header's
  // other fields are fixed.
  std::string text = "TILT=NONE\n1 1000 1 " + std::to_string(vertical.size()) + " " +
                     std::to_string(horizontal.size()) + " " + std::to_string(type) + " 2 0 0 0\n1 1 0\n";
  // std::to_string prints six decimals, so angles such as 22.5 and 337.5 survive exactly, while
  // candela values are rounded to six decimals.
  for (float v : vertical) text += std::to_string(v) + " ";
  text += "\n";
  for (float h : horizontal) text += std::to_string(h) + " ";
  text += "\n";
  // One line per horizontal plane, holding one value for each vertical angle, in the order the
  // reader expects.
  for (float h : horizontal) {
    for (float v : vertical) text += std::to_string(candela(h, v)) + " ";
    text += "\n";
  }
  IESProfile profile;
  // EXPECT_FALSE does not stop the test, so a failed parse still returns the profile and later
  // checks fail on it.
  EXPECT_FALSE(parseIESText(profile, text, "t.ies").isError());
  return profile;
}

// The 1e-3 slack keeps the last angle despite float accumulation. For example, steps(0, 180, 15)
// gives 13 angles, 0 to 180.
std::vector<float> steps(float first, float last, float step) {
  std::vector<float> angles;
  for (float a = first; a <= last + 1e-3f; a += step) angles.push_back(a);
  return angles;
}

// The unit direction of type C angles: vertical from -z, horizontal from +x towards +y.
KUtils::Vector typeC(double h, double v) {
  // For example, (h 0, v 90) gives (1, 0, 0), and v 0 gives (0, 0, -1).
  return KUtils::Vector(float(std::sin(v * kDegrees) * std::cos(h * kDegrees)),
                        float(std::sin(v * kDegrees) * std::sin(h * kDegrees)), float(-std::cos(v * kDegrees)));
}

KUtils::Vector randomDirection(std::mt19937& rng) {
  // Three independent normal components, normalised, give directions spread evenly over the
  // sphere.
  std::normal_distribution<float> n;
  KUtils::Vector d(n(rng), n(rng), n(rng));
  return d / d.length();
}

TEST(CandelaLookup, NoTableOrAnUnknownTypeAnswersExactlyOne) {
  IESProfile empty;
  // Type 7 lies outside 1 to 3, so getCandela returns exactly 1 however the table looks.
  IESProfile unknown = makeProfile(7, {0}, {0, 90}, [](float, float) { return 50.0f; });
  std::mt19937 rng(1);
  for (int k = 0; k < 20; ++k) {
    const KUtils::Vector d = randomDirection(rng);
    for (int mode : {kCandelaBilinear, kCandelaSmooth}) {
      EXPECT_EQ(getCandela(empty, d, mode), 1.0f);
      EXPECT_EQ(getCandela(unknown, d, mode), 1.0f);
    }
  }
}

// The results are compared with ASSERT_EQ, exactly: a + (b - a) f of equal values is exactly a, so
// a constant table must come back bit for bit.
TEST(CandelaLookup, AConstantTableGivesExactlyItsValueOverPiInBothModes) {
  const struct {
    int type;
    std::vector<float> horizontal, vertical;
  } cases[] = {
      {1, steps(0, 360, 22.5f), steps(0, 180, 10)},
      {1, {0}, steps(0, 90, 5)},
      {1, steps(0, 90, 15), {0, 45, 90}},
      {1, steps(90, 270, 30), steps(0, 180, 30)},
      {2, steps(-90, 90, 10), steps(-90, 90, 10)},
      {3, steps(0, 90, 10), steps(-90, 90, 30)},
  };
  std::mt19937 rng(2);
  for (const auto& c : cases) {
    const IESProfile p = makeProfile(c.type, c.horizontal, c.vertical, [](float, float) { return 123.5f; });
    for (int k = 0; k < 200; ++k) {
      const KUtils::Vector d = randomDirection(rng);
      ASSERT_EQ(getCandela(p, d, kCandelaBilinear), 123.5f / kPi);
      ASSERT_EQ(getCandela(p, d, kCandelaSmooth), 123.5f / kPi);
    }
  }
}

TEST(CandelaLookup, BilinearReproducesATableLinearInTheVerticalAngle) {
  // A single plane with candela 200 - v. Bilinear blending reproduces linear data up to float
  // rounding at off-knot angles 0.5, 7.8, and so on.
  const IESProfile p = makeProfile(1, {0}, steps(0, 180, 15), [](float, float v) { return 200.0f - v; });
  for (double v = 0.5; v < 180.0; v += 7.3) {
    EXPECT_NEAR(getCandela(p, typeC(33.0, v), kCandelaBilinear) * kPi, 200.0 - v, 1e-3) << v;
  }
}

TEST(CandelaLookup, ACosineDownlightCarriesItsFlux) {
  // I(v) = I0 cos v below the horizon, nothing above: the flux is pi I0.
  const float i0 = 1000.0f;
  // The analytic flux is the integral of I0 cos v times 2 pi sin v over 0 to 90 degrees, which is
  // pi I0. Above 90 degrees the table is zero.
  const IESProfile p = makeProfile(1, {0}, steps(0, 180, 2.5f),
                                   [&](float, float v) { return v < 90.0f ? i0 * float(std::cos(v * kDegrees)) : 0; });
  for (int mode : {kCandelaBilinear, kCandelaSmooth}) {
    // Midpoint rule over the vertical angle; the profile is symmetric about the axis.
    const int n = 20000;
    double flux = 0.0;
    for (int k = 0; k < n; ++k) {
      const double v = (k + 0.5) * 180.0 / n;
      // Midpoint rule over 20000 slices of pi / n radians. The factor kPi turns the lookup back
      // into candela, and 2 pi sin v is the ring's circumference on the unit sphere.
      flux += getCandela(p, typeC(0.0, v), mode) * kPi * 2.0 * M_PI * std::sin(v * kDegrees) * (M_PI / n);
    }
    EXPECT_NEAR(flux / (M_PI * i0), 1.0, 0.002) << "mode " << mode;
  }
}

TEST(CandelaLookup, SymmetryFoldsGiveMirroredDirectionsOneValue) {
  auto varying = [](float h, float v) { return 10.0f + h * 0.7f + v * 0.3f; };
  const IESProfile quadrant = makeProfile(1, steps(0, 90, 15), steps(0, 180, 15), varying);
  const IESProfile half = makeProfile(1, steps(0, 180, 15), steps(0, 180, 15), varying);
  const IESProfile typeB = makeProfile(2, steps(0, 90, 15), steps(-90, 90, 15), varying);
  const IESProfile typeA = makeProfile(3, steps(0, 90, 15), steps(-90, 90, 15), varying);
  for (int mode : {kCandelaBilinear, kCandelaSmooth}) {
    const KUtils::Vector d(0.3f, 0.5f, -0.8f);
    // A 0 to 90 profile folds both x and y, so (1, 1, -1) and (-1, -1, -1) reach the same table
    // angles.
    EXPECT_EQ(getCandela(quadrant, KUtils::Vector(1, 1, -1) / std::sqrt(3.0f), mode),
              getCandela(quadrant, KUtils::Vector(-1, -1, -1) / std::sqrt(3.0f), mode));
    // A 0 to 180 profile folds only y: flipping y must match, while flipping x moves h and changes
    // the value, since the table varies with h.
    EXPECT_EQ(getCandela(half, d, mode), getCandela(half, KUtils::Vector(d.x, -d.y, d.z), mode));
    EXPECT_NE(getCandela(half, d, mode), getCandela(half, KUtils::Vector(-d.x, d.y, d.z), mode));
    // Type B takes h from d.y and type A from d.x, each then folded by fabs, so flipping that
    // component must match.
    EXPECT_EQ(getCandela(typeB, d, mode), getCandela(typeB, KUtils::Vector(d.x, -d.y, d.z), mode));
    EXPECT_EQ(getCandela(typeA, d, mode), getCandela(typeA, KUtils::Vector(-d.x, d.y, d.z), mode));
  }
}

TEST(CandelaLookup, ProfilesOf90To270DegreesFoldOntoTheirHalf) {
  // Brightest towards -x (180 degrees), dimmer towards +-y.
  const IESProfile p = makeProfile(1, steps(90, 270, 30), steps(0, 180, 30),
                                   [](float h, float) { return 100.0f - std::fabs(h - 180.0f) / 3.0f; });
  for (int mode : {kCandelaBilinear, kCandelaSmooth}) {
    const float back = getCandela(p, typeC(180, 60), mode) * kPi;
    const float front = getCandela(p, typeC(0, 60), mode) * kPi;
    EXPECT_NEAR(back, 100.0f, 1e-3f);
    EXPECT_NEAR(front, 100.0f, 1e-3f);  // mirrored across the 90-270 plane
    EXPECT_NEAR(getCandela(p, typeC(30, 60), mode), getCandela(p, typeC(150, 60), mode), 1e-4f);
    EXPECT_NEAR(getCandela(p, typeC(90, 60), mode) * kPi, 70.0f, 1e-3f);
  }
}

TEST(CandelaLookup, TheLastPlaneWrapsRoundToPlaneZero) {
  // Full profile ending at 337.5: 350 degrees lies between that plane and plane 0 at 360.
  const IESProfile p = makeProfile(1, steps(0, 337.5f, 22.5f), {0, 90, 180},
                                   [](float h, float) { return h == 0.0f ? 100.0f : (h == 337.5f ? 10.0f : 50.0f); });
  // 350 lies 12.5 into the 22.5-degree interval: 10 + 90 x 12.5 / 22.5 = 60.
  const float expected = 10.0f + (100.0f - 10.0f) * (350.0f - 337.5f) / 22.5f;
  EXPECT_NEAR(getCandela(p, typeC(350, 90), kCandelaBilinear) * kPi, expected, 1e-2f);
}

TEST(CandelaLookup, OutsideTheTableTheEdgeValueHolds) {
  // A downlight measured to 90 degrees, looked at from straight above.
  const IESProfile p = makeProfile(1, {0}, steps(0, 90, 10), [](float, float v) { return 100.0f - v; });
  for (int mode : {kCandelaBilinear, kCandelaSmooth}) {
    // Straight up gives v = acos(-1) = 180, held at the last entry 90, so 100 - 90 = 10. Straight
    // down gives v 0, so 100.
    EXPECT_NEAR(getCandela(p, KUtils::Vector(0, 0, 1), mode) * kPi, 10.0f, 1e-3f);
    EXPECT_NEAR(getCandela(p, KUtils::Vector(0, 0, -1), mode) * kPi, 100.0f, 1e-3f);
  }
  // A type B table of -30..30 degrees looked at from 80 degrees aside.
  const IESProfile b = makeProfile(2, steps(-30, 30, 10), steps(-30, 30, 10),
                                   [](float h, float v) { return 50.0f + h + v; });
  // Type B: h = atan2(0, cos 80) = 0, and v = asin(sin 80) = 80, held at 30, so 50 + 0 + 30 = 80.
  const KUtils::Vector aside(std::sin(80 * float(kDegrees)), 0.0f, -std::cos(80 * float(kDegrees)));
  for (int mode : {kCandelaBilinear, kCandelaSmooth}) EXPECT_NEAR(getCandela(b, aside, mode) * kPi, 80.0f, 1e-3f);
}

// Behind a type B or A luminaire the file has no data: the last plane holds there, in both modes. A floodlight
// whose 90 degree plane is dark sends nothing backwards, with the horizontal angles folded (0..90) or not.
TEST(CandelaLookup, BehindATypeBOrALuminaireTheLastPlaneHolds) {
  // Zero at 90 degrees and beyond, so any direction whose h is held at the last plane must give
  // exactly 0.
  const auto darkAtNinety = [](float h, float v) { return h >= 90.0f ? 0.0f : 500.0f - 4.0f * std::fabs(v) - h; };
  std::mt19937 rng(5);
  for (int type : {2, 3}) {
    for (const std::vector<float>& horizontal : {steps(0, 90, 22.5f), steps(-90, 90, 22.5f)}) {
      const IESProfile p = makeProfile(type, horizontal, steps(-90, 90, 15), darkAtNinety);
      for (int k = 0; k < 500; ++k) {
        KUtils::Vector d = randomDirection(rng);
        d.z = std::fabs(d.z);  // behind: away from the luminaire's axis (-z)
        // Past the last plane: the horizontal angle's own axis (y for type B, x for A) positive.
        float& side = type == 2 ? d.y : d.x;
        // With z and this axis both non-negative, atan2(side, -z) lies between 90 and 180 degrees
        // and is held at the last plane, 90.
        side = std::fabs(side);
        for (int mode : {kCandelaBilinear, kCandelaSmooth}) {
          ASSERT_EQ(getCandela(p, d, mode), 0.0f) << "type " << type << " mode " << mode << " from "
                                                  << horizontal.front() << " at " << d.x << " " << d.y << " " << d.z;
        }
      }
      // In front the table still lights.
      EXPECT_GT(getCandela(p, KUtils::Vector(0, 0, -1), kCandelaSmooth), 0.0f);
    }
  }
}

TEST(CandelaLookup, NoLookupIsNegativeOrNaNAndBilinearStaysWithinTheTable) {
  std::mt19937 rng(3);
  // Negative candela values are drawn too, so the non-negative result comes only from getCandela's
  // own floor at 0.
  std::uniform_real_distribution<float> value(-50.0f, 400.0f);
  const std::vector<float> tables[][2] = {
      {steps(0, 360, 22.5f), steps(0, 180, 5)},
      {steps(0, 90, 10), steps(0, 90, 10)},
      {{0, 5, 10}, steps(0, 180, 10)},
      {steps(0, 180, 45), {0, 90, 180}},
  };
  for (int type : {1, 2, 3}) {
    for (const auto& t : tables) {
      const IESProfile p = makeProfile(type, t[0], t[1], [&](float, float) { return value(rng); });
      const float brightest = *std::max_element(p.candela.begin(), p.candela.end());
      for (int k = 0; k < 2000; ++k) {
        const KUtils::Vector d = randomDirection(rng);
        const float bilinear = getCandela(p, d, kCandelaBilinear);
        // Bilinear results are convex blends of table values, so they cannot exceed the brightest
        // entry over pi. The smooth curve can, so it is only held finite and non-negative.
        ASSERT_TRUE(bilinear >= 0.0f && bilinear <= brightest / kPi) << bilinear << " type " << type;
        const float smooth = getCandela(p, d, kCandelaSmooth);
        ASSERT_TRUE(smooth >= 0.0f && std::isfinite(smooth)) << smooth << " type " << type;
      }
    }
  }
  const IESProfile p = makeProfile(1, {0}, {0, 90}, [](float, float) { return 5.0f; });
  // With a single plane, the NaN x is never passed to an arctangent, and v = acos(0) = 90 reads
  // the constant table.
  EXPECT_EQ(getCandela(p, KUtils::Vector(NAN, 0, 0), kCandelaSmooth), 5.0f / kPi);
}

// The smooth step between two equal peaks bulges above them: that curve is the lookup's, not held at the peak.
TEST(CandelaLookup, TheSmoothStepMayRiseAboveThePeakBetweenKnots) {
  const IESProfile p = makeProfile(1, {0}, steps(0, 180, 10), [](float, float v) {
    return v == 40.0f || v == 50.0f ? 100.0f : 0.0f;
  });
  // The curve through 30, 40, 50 and 60 rises between the two equal peaks. Bilinear blends 100
  // with 100 and gives exactly 100.
  const float between = getCandela(p, typeC(0, 45), kCandelaSmooth) * kPi;
  EXPECT_GT(between, 100.5f);
  EXPECT_NEAR(getCandela(p, typeC(0, 40), kCandelaSmooth) * kPi, 100.0f, 1e-3f) << "the knots themselves";
  EXPECT_NEAR(getCandela(p, typeC(0, 45), kCandelaBilinear) * kPi, 100.0f, 1e-3f);
}

TEST(CandelaLookup, SmoothOnSmallTablesIsBilinear) {
  // Three planes and three entries fall below the four needed for smooth steps, so the smooth
  // lookup answers through bilinear, bit for bit.
  const IESProfile p = makeProfile(1, {0, 45, 90}, {0, 60, 120}, [](float h, float v) { return h * 2 + v * v * 0.01f; });
  std::mt19937 rng(4);
  for (int k = 0; k < 200; ++k) {
    const KUtils::Vector d = randomDirection(rng);
    EXPECT_EQ(getCandela(p, d, kCandelaSmooth), getCandela(p, d, kCandelaBilinear));
  }
}

TEST(CandelaLookup, SmoothInterpolationPassesThroughItsKnots) {
  auto curved = [](float h, float v) { return 100.0f + 40.0f * std::sin(v * 0.05f) + h * 0.1f; };
  const IESProfile p = makeProfile(1, steps(0, 90, 15), steps(0, 180, 10), curved);
  // These are planes (15-degree steps) and entries (10-degree steps). The 2e-3 slack covers the
  // angle's round trip through a float direction.
  for (float h : {0.0f, 30.0f, 75.0f}) {
    for (float v : {10.0f, 60.0f, 170.0f}) {
      EXPECT_NEAR(getCandela(p, typeC(h, v), kCandelaSmooth) * kPi, curved(h, v), 2e-3f) << h << " " << v;
    }
  }
}

}  // namespace
