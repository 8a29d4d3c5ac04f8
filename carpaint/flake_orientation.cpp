/*
 * Builds the 36-entry table of orientation grid centres, and maps a point of the unit square to a
 * unit direction on the hemisphere around +z, through a concentric disk mapping and an equal-area
 * lift.
 */
#include "carpaint/flake_orientation.h"

#include <cmath>

namespace KUtils {

FlakeOrientationTable makeFlakeOrientationTable() {
  FlakeOrientationTable table;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      table[j + 6 * i] = {(i + 0.5f) / 6.0f, (j + 0.5f) / 6.0f};
  return table;
}

Vector flakeOrientationDirection(const FlakeOrientation& orientation) {
  constexpr float quarterPi = 0.7853982f;
  const float x = 2.0f * orientation.a - 1.0f;
  const float y = 2.0f * orientation.b - 1.0f;
  // Each sector divides by the coordinate of largest magnitude, which is zero only at the centre.
  float r = 0.0f, phi = 0.0f;
  if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-16f) {
    // The centre gives r 0, which becomes the direction (0, 0, 1).
    r = phi = 0.0f;
  } else if (x >= y && x >= -y) {
    r = x;
    phi = quarterPi * (y / x);
  } else if (x < y && x >= -y) {
    r = y;
    phi = quarterPi * (2.0f - x / y);
  } else if (x < y && x < -y) {
    r = -x;
    phi = quarterPi * (4.0f + y / x);
  } else {
    r = -y;
    phi = quarterPi * (6.0f - x / y);
  }
  // For (0.75, 0.625): x is 0.5 and y is 0.25, which is the first sector, so r is 0.5 and phi is
  // pi/8. That gives dx 0.4619, dy 0.1913 and z 0.75, and s = sqrt(1.75) scales the result to
  // (0.6111, 0.2531, 0.75).
  const float dx = r * std::cos(phi);
  const float dy = r * std::sin(phi);
  const float z = 1.0f - dx * dx - dy * dy;
  // Since z + 1 equals 2 - r^2, the length stays 1: r^2 (2 - r^2) + (1 - r^2)^2 = 1.
  const float s = std::sqrt(z + 1.0f);
  return Vector(dx * s, dy * s, z);
}

}  // namespace KUtils
