// The sun-sky model: from the sun and sky settings, the sky's distribution coefficients, the sun's colour from its
// spectrum through the atmosphere, its angular size and the disc its photons leave from; and the sky's radiance by
// direction.
#pragma once

#include <kelocore.h>

#include <memory>

#include "sky/sun_params.h"

namespace KUtils {

struct SunSkyData {
  float sunZenith = 0.0f, sunZenith2 = 0.0f, sunZenith3 = 0.0f;  // radians
  float turbidity = 0.0f, turbidity2 = 0.0f;
  float chi = 0.0f;
  float zenithLuminance = 0.0f;
  float zenithX = 0.0f, zenithY = 0.0f;
  float perezLuminance[5] = {};
  float perezX[5] = {};
  float perezY[5] = {};
  float perezAtZenith[3] = {};  // F(0, sun zenith) of luminance, x and y: every direction divides by them
  float cieScale = 0.0f;
  Color sunRadiance;
  Color sunConeColor;     // sunRadiance times (1 - cos alpha)
  float cosSunRadius = 1.0f;
  // 1 - cos alpha in double precision: from the float cosine it is 0 for small suns and coarse up to a size of 0.3.
  double sunConeTerm = 0.0;
  Vector discU, discV;    // span the photon emission disc
  // The disc frame (discU, discV, sunDirection at sunPosition) inverted: rows 0-2 give a world point's u, v and w
  // with the offsets at 3, 7 and 11.
  float discFrame[12] = {};
  SunParams params;

  // A world point's coordinates in the emission disc.
  void discCoordinates(const Vector& p, float& u, float& v) const;
};

// Creates the owner's model when it has none, then sets it up.
void updateSunSky(std::unique_ptr<SunSkyData>& holder, const SunParams& params);
void setupSunSky(SunSkyData& data, const SunParams& params);

// The sun's radiance at zenith angle theta (radians) through turbidity T, ozone thickness l (cm) and water vapour
// w (cm), for a sun of the given radius; the cone colour (radiance times 1 - cos alpha) when asked for.
Color sunSpectralColor(float theta, float turbidity, float ozone, double sunRadiusKm, float waterVapour,
                       Color* coneColor, int normalizeToWhite);

// 1 - cos alpha for a sun of the given radius, in double precision; 1 when the radius reaches the distance.
double sunConeTerm(double sunRadiusKm);

// The density of directions drawn uniformly in the sun's cone, 1 / (1 - cos alpha), which the sun disc and the
// sun's samples weigh each other with; 1e18 for a sun too small to sample (cos alpha above 0.999999).
double sunConeDensity(const SunSkyData& data);

// The sky's radiance towards a unit world direction, with the sun disc weighed by sunWeight against the sun's own
// sampling; black without a model.
Color evalSkyColor(const SunSkyData* data, const Vector& dir, float sunWeight, bool noSunDisc);

// The sun's radiance (which 0) or its cone colour.
Color getSunColor(const SunSkyData& data, int which);

}  // namespace KUtils
