// The sun's physical sizes as the sun-sky model uses them.
#pragma once

namespace KUtils {
namespace sunSky {

constexpr double sunRadiusKm = 695000.0;
constexpr double sunDistanceKm = 149140000.0;
// The largest size multiplier that leaves the sun's angular radius defined (sin alpha = 1).
constexpr double maxSizeMultiplier = sunDistanceKm / sunRadiusKm;
// Above this cosine of its angular radius the sun is too small to sample as a cone: it is one direction.
constexpr float pointSunCosine = 0.999999f;
// Above this zenith angle (pi/2 - pi/2000) the sun is below the horizon and black.
constexpr double horizonZenith = 1.5692255;

}  // namespace sunSky
}  // namespace KUtils
